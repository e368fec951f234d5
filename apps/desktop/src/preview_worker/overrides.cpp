#include "preview_worker/overrides.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"

namespace tarvine::desktop::preview_worker::overrides {
namespace {

// Leading and trailing white space, Unicode's set in UTF-8.
std::string_view trim_space(std::string_view s) {
    static constexpr std::array<std::string_view, 25> kSpaces{
        " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
        "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
        "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80"};
    bool changed = true;
    while (changed && !s.empty()) {
        changed = false;
        for (auto sp : kSpaces) {
            if (s.starts_with(sp)) {
                s.remove_prefix(sp.size());
                changed = true;
            }
            if (s.ends_with(sp)) {
                s.remove_suffix(sp.size());
                changed = true;
            }
        }
    }
    return s;
}

float finite_clamped(float v, float lo, float hi) {
    if (!std::isfinite(v)) return 0.0F;
    return std::clamp(v, lo, hi);
}

std::optional<models::ClipId> clip_or_log(std::string_view text, std::string_view message) {
    if (auto id = parse_id(text)) return models::ClipId{*id};
    log_event(kOverridesTarget, spdlog::level::err, message, {{"clip", std::string(text)}});
    return std::nullopt;
}

}  // namespace

models::ColorAdjustments normalize_adjustments(const models::ColorAdjustments& in) {
    auto signed_unit = [](const models::Param<float>& p) {
        return models::Param<float>(finite_clamped(p.value_at_tick(0), -1.0F, 1.0F));
    };
    auto unit = [](const models::Param<float>& p) {
        return models::Param<float>(finite_clamped(p.value_at_tick(0), 0.0F, 1.0F));
    };
    models::ColorAdjustments out;
    out.brightness = signed_unit(in.brightness);
    out.contrast = signed_unit(in.contrast);
    out.saturation = signed_unit(in.saturation);
    out.exposure = signed_unit(in.exposure);
    out.temperature = signed_unit(in.temperature);
    out.tint = signed_unit(in.tint);
    out.hue = signed_unit(in.hue);
    out.highlights = signed_unit(in.highlights);
    out.shadows = signed_unit(in.shadows);
    out.sharpness = unit(in.sharpness);
    out.vignette = unit(in.vignette);
    return out;
}

void look_override(engine::Engine& engine, command::LookOverride c) {
    auto clip = clip_or_log(c.clip_id, "look override ignored: unparsable clip id");
    if (!clip) return;
    std::optional<models::Filter> filter;
    if (auto id = trim_space(c.filter_id); !id.empty()) {
        filter = models::Filter{std::string(id), models::Param<float>(finite_clamped(c.intensity, 0.0F, 1.0F))};
    }
    engine.set_look_override(engine::LookOverride{*clip, std::move(filter), normalize_adjustments(c.adjust)});
}

void styles_override(engine::Engine& engine, command::StylesOverride c) {
    auto clip = clip_or_log(c.clip_id, "styles override ignored: unparsable clip id");
    if (!clip) return;
    engine.set_styles_override(engine::StylesOverride{*clip, std::move(c.styles)});
}

void generator_override(engine::Engine& engine, command::GeneratorOverride c) {
    auto clip = clip_or_log(c.clip_id, "generator override ignored: unparsable clip id");
    if (!clip) return;
    engine.set_generator_override(engine::GeneratorOverride{*clip, std::move(c.generator)});
}

void transform_override(engine::Engine& engine, command::LiveOverride c) {
    auto clip = clip_or_log(c.clip_id, "transform override ignored: unparsable clip id");
    if (!clip) return;
    engine.transform_override = engine::TransformOverride{*clip, engine::transform_sample(c.transform)};
}

bool any_active(const engine::Engine& engine) {
    return engine.transform_override.has_value() || engine.look_override().has_value() ||
           engine.styles_override().has_value() || engine.generator_override().has_value();
}

}  // namespace tarvine::desktop::preview_worker::overrides
