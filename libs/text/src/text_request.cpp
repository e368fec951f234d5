#include "tarvine/text/text_request.hpp"

#include <algorithm>
#include <cmath>

#include "tarvine/models/unicode_case.hpp"

namespace tarvine::text {
namespace {

float quarter_pixels(float v) { return std::round(v * 4.0F) / 4.0F; }

std::string apply_case(models::TextCase c, const std::string& s) {
    switch (c) {
        case models::TextCase::Normal: return s;
        case models::TextCase::Upper: return models::unicode_upper(s);
        case models::TextCase::Lower: return models::unicode_lower(s);
        case models::TextCase::Title: return models::unicode_title_words(s);
    }
    return s;
}

}  // namespace

std::optional<TextRequest> text_request(const models::generator::Text& text, double local_tick,
                                        std::uint32_t canvas_width, std::uint32_t canvas_height) {
    const models::TextStyle& st = text.style;
    std::string cased = apply_case(st.case_, text.content);
    if (models::unicode_is_blank(cased)) {
        return std::nullopt;
    }
    const float k = static_cast<float>(canvas_height) / 1080.0F;
    const double t = local_tick;

    TextRenderParams p;
    p.family = st.font;
    p.font_size = quarter_pixels(st.size.value_at(t) * k);
    p.line_height = quarter_pixels(p.font_size * st.line_spacing.value_at(t));
    p.letter_spacing = quarter_pixels(st.letter_spacing.value_at(t) * k);
    p.fill = pack_rgba(st.fill.value_at(t));
    p.bold = st.bold;
    p.italic = st.italic;
    p.underline = st.underline;
    p.align_h = st.align_h;
    p.align_v = st.align_v;
    if (st.wrap) {
        p.wrap_width = static_cast<float>(std::max<std::uint32_t>(canvas_width, 1));
    }
    if (st.stroke) {
        p.stroke = TextStrokeParams{pack_rgba(st.stroke->rgba.value_at(t)),
                                    st.stroke->width.value_at(t) * k};
    }
    if (st.background) {
        p.background = TextBackgroundParams{pack_rgba(st.background->rgba.value_at(t)),
                                            st.background->radius.value_at(t)};
    }
    if (st.shadow) {
        p.shadow = TextShadowParams{pack_rgba(st.shadow->rgba.value_at(t)),
                                    st.shadow->blur.value_at(t),
                                    st.shadow->distance.value_at(t) * k};
    }
    return TextRequest{std::move(cased), std::move(p)};
}

}  // namespace tarvine::text
