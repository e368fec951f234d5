#include "timeline/keyframe_rows.hpp"

#include <limits>
#include <optional>
#include <string_view>

namespace tarvine::desktop::timeline_ui {
namespace {

using models::Easing;

Easing named_or_linear(std::string_view name) {
    const auto named = Easing::named(name);
    return named ? *named : Easing::linear();
}

std::int32_t saturate_i32(std::int64_t a, std::int64_t b) noexcept {
    // The sum of two i64 may overflow itself: saturate it first.
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) sum = b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                        : std::numeric_limits<std::int64_t>::min();
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

template <class T>
KeyframeMark mark_base(const models::Keyframe<T>& k, std::int64_t clip_start) {
    KeyframeMark m;
    m.frame = saturate_i32(clip_start, k.tick);
    const EasingCode code = easing_code(k.easing);
    m.easing = code.code;
    m.bezier_x1 = code.points[0];
    m.bezier_y1 = code.points[1];
    m.bezier_x2 = code.points[2];
    m.bezier_y2 = code.points[3];
    return m;
}

template <class T>
void set_tangents(KeyframeMark& m, const models::Keyframe<T>& k) {
    if (!k.tangents) return;
    m.spatial = true;
    m.out_x = k.tangents->out_t.x;
    m.out_y = k.tangents->out_t.y;
    m.in_x = k.tangents->in_t.x;
    m.in_y = k.tangents->in_t.y;
}

std::optional<models::SpatialTangents> tangents_of(const KeyframeMark& mark) {
    if (!mark.spatial) return std::nullopt;
    return models::SpatialTangents{{mark.out_x, mark.out_y}, {mark.in_x, mark.in_y}};
}

template <class T, class F>
KeyframeLane marks_of(const models::Param<T>& param, F&& fill) {
    KeyframeLane lane;
    const auto* keys = param.keyframes();
    if (keys == nullptr) return lane;
    lane.reserve(keys->size());
    for (const auto& k : *keys) fill(lane.emplace_back(), k);
    return lane;
}

}  // namespace

Easing easing_from_mark(const KeyframeMark& mark) {
    switch (mark.easing) {
        case 1: return Easing::ease_in();
        case 2: return Easing::ease_out();
        case 3: return Easing::ease_in_out();
        case 4: return Easing::bezier(mark.bezier_x1, mark.bezier_y1, mark.bezier_x2, mark.bezier_y2);
        case 5: return named_or_linear("snappy");
        case 6: return named_or_linear("overshoot");
        case 7: return named_or_linear("anticipate");
        case 8: return Easing::hold();
        default: return Easing::linear();
    }
}

models::Keyframe<float> keyframe_from_row(const KeyframeMark& mark, bool second) {
    return {mark.frame, second ? mark.value_y : mark.value, easing_from_mark(mark), std::nullopt};
}

models::Keyframe<models::Vec2> keyframe_from_row_vec2(const KeyframeMark& mark) {
    return {mark.frame, models::Vec2{mark.value, mark.value_y}, easing_from_mark(mark), tangents_of(mark)};
}

models::Keyframe<models::Scale2> keyframe_from_row_scale(const KeyframeMark& mark) {
    return {mark.frame, models::Scale2{mark.value, mark.value_y}, easing_from_mark(mark), tangents_of(mark)};
}

std::vector<models::Keyframe<float>> keyframe_easing_rows(std::span<const KeyframeMark> lane) {
    std::vector<models::Keyframe<float>> out;
    out.reserve(lane.size());
    for (const KeyframeMark& m : lane) out.push_back(keyframe_from_row(m));
    return out;
}

std::vector<models::Keyframe<models::Vec2>> keyframe_easing_rows_vec2(std::span<const KeyframeMark> lane) {
    std::vector<models::Keyframe<models::Vec2>> out;
    out.reserve(lane.size());
    for (const KeyframeMark& m : lane) out.push_back(keyframe_from_row_vec2(m));
    return out;
}

std::vector<models::Keyframe<float>> keyframe_component_rows(std::span<const KeyframeMark> lane, int component) {
    std::vector<models::Keyframe<float>> out;
    out.reserve(lane.size());
    for (const KeyframeMark& m : lane) out.push_back(keyframe_from_row(m, component > 0));
    return out;
}

EasingCode easing_code(const Easing& easing) {
    switch (easing.kind) {
        case Easing::Kind::Linear: return {0, {}};
        case Easing::Kind::EaseIn: return {1, {}};
        case Easing::Kind::EaseOut: return {2, {}};
        case Easing::Kind::EaseInOut: return {3, {}};
        case Easing::Kind::Hold: return {8, {}};
        case Easing::Kind::Bezier: break;
    }
    const auto name = easing.preset_name();
    std::int32_t code = 4;
    if (name == "snappy") code = 5;
    if (name == "overshoot") code = 6;
    if (name == "anticipate") code = 7;
    return {code, easing.points};
}

KeyframeLane keyframe_marks(const models::Param<float>& param, std::int64_t clip_start) {
    return marks_of(param, [&](KeyframeMark& m, const models::Keyframe<float>& k) {
        m = mark_base(k, clip_start);
        m.value = k.value;
    });
}

KeyframeLane keyframe_marks(const models::Param<models::Vec2>& param, std::int64_t clip_start) {
    return marks_of(param, [&](KeyframeMark& m, const models::Keyframe<models::Vec2>& k) {
        m = mark_base(k, clip_start);
        m.value = k.value.x;
        m.value_y = k.value.y;
        set_tangents(m, k);
    });
}

KeyframeLane keyframe_marks(const models::Param<models::Scale2>& param, std::int64_t clip_start) {
    return marks_of(param, [&](KeyframeMark& m, const models::Keyframe<models::Scale2>& k) {
        m = mark_base(k, clip_start);
        m.value = k.value.x;
        m.value_y = k.value.y;
        set_tangents(m, k);
    });
}

KeyframeLane keyframe_marks(const models::Param<models::Rgba>& param, std::int64_t clip_start) {
    return marks_of(param, [&](KeyframeMark& m, const models::Keyframe<models::Rgba>& k) {
        m = mark_base(k, clip_start);
    });
}

}  // namespace tarvine::desktop::timeline_ui
