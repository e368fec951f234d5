// The clip record: 35 keys, each left out when it holds its neutral value.

#include <array>

#include "read_support.hpp"
#include "tarvine/models/generator_rules.hpp"
#include "tarvine/models/look_rules.hpp"
#include "tarvine/models/persist/records.hpp"
#include "tarvine/models/speed_curve.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models::persist {

using namespace reading;

namespace {

constexpr std::array<std::string_view, 35> kClipKeys{
    "id",          "content",        "timeline",      "freeze_frame", "link",
    "transform",   "blend_mode",     "motion_blur",   "styles",       "speed",
    "reversed",    "speed_curve",    "preserve_pitch", "volume",      "pan",
    "fade_in",     "fade_out",       "denoise",       "crop",         "flip_h",
    "flip_v",      "effects",        "beats",         "mask",         "chroma_key",
    "stabilize",   "filter",         "lut",           "adjust",       "animation_in",
    "animation_out", "animation_combo", "audio_role", "replaceable",  "text_editable"};

constexpr std::array<std::string_view, 4> kAudioRoleNames{"music", "sfx", "voiceover",
                                                          "extracted"};
constexpr std::array<std::string_view, 4> kSlotMediaNames{"any", "video_only", "image_only",
                                                          "audio_only"};
constexpr std::array<std::string_view, 3> kReplaceableKeys{"order", "accepts", "label"};

bool is_const(const Param<float>& p, float v) {
    const float* c = p.constant_value();
    return c != nullptr && *c == v;
}

bool motion_blur_is_default(const MotionBlur& m) {
    return !m.enabled && m.shutter_deg == 180.0F && m.samples == 8;
}

bool crop_is_default(const Param<CropRect>& p) {
    const CropRect* c = p.constant_value();
    return c != nullptr && c->x == 0.0F && c->y == 0.0F && c->w == 1.0F && c->h == 1.0F;
}

template <class T>
void field_param(JsonWriter& w, std::string_view key, const Param<T>& p) {
    w.key(key);
    write_param(w, p);
}

}  // namespace

void write_replaceable(JsonWriter& w, const Replaceable& r) {
    w.begin_object();
    w.field_u32("order", r.order);
    w.key("accepts");
    w.write_unit_variant(file_name(r.accepts));
    if (r.label) {
        w.field_string("label", *r.label);
    }
    w.end_object();
}

void write_clip(JsonWriter& w, const Clip& c) {
    w.begin_object();
    w.field_u64("id", c.id.value);
    w.key("content");
    write_clip_source(w, c.content);
    w.key("timeline");
    write_time_range(w, c.timeline);
    if (c.freeze_frame) {
        w.field_bool("freeze_frame", true);
    }
    w.key("link");
    if (c.link) {
        w.write_u64(c.link->value);
    } else {
        w.write_null();
    }
    w.key("transform");
    write_transform(w, c.transform);
    if (c.blend_mode != BlendMode::Normal) {
        w.key("blend_mode");
        w.write_unit_variant(file_name(c.blend_mode));
    }
    if (!motion_blur_is_default(c.motion_blur)) {
        w.key("motion_blur");
        write_motion_blur(w, c.motion_blur);
    }
    if (!c.styles.empty()) {
        w.key("styles");
        write_layer_styles(w, c.styles);
    }
    if (c.speed.num != c.speed.den) {
        w.key("speed");
        write_rational(w, c.speed);
    }
    if (c.reversed) {
        w.field_bool("reversed", true);
    }
    if (!is_const(c.speed_curve, 1.0F)) {
        field_param(w, "speed_curve", c.speed_curve);
    }
    if (!c.preserve_pitch) {
        w.field_bool("preserve_pitch", false);
    }
    if (!is_const(c.volume, 1.0F)) {
        field_param(w, "volume", c.volume);
    }
    if (!is_const(c.pan, 0.0F)) {
        field_param(w, "pan", c.pan);
    }
    if (c.fade_in != 0) {
        w.field_i64("fade_in", c.fade_in);
    }
    if (c.fade_out != 0) {
        w.field_i64("fade_out", c.fade_out);
    }
    if (c.denoise) {
        w.field_bool("denoise", true);
    }
    if (!crop_is_default(c.crop)) {
        field_param(w, "crop", c.crop);
    }
    if (c.flip_h) {
        w.field_bool("flip_h", true);
    }
    if (c.flip_v) {
        w.field_bool("flip_v", true);
    }
    if (!c.effects.empty()) {
        w.key("effects");
        w.begin_array();
        for (const EffectInstance& e : c.effects) {
            w.element();
            write_effect_instance(w, e);
        }
        w.end_array();
    }
    if (!c.beats.empty()) {
        w.key("beats");
        w.begin_array();
        for (const std::int64_t b : c.beats) {
            w.element();
            w.write_i64(b);
        }
        w.end_array();
    }
    if (c.mask) {
        w.key("mask");
        write_mask(w, *c.mask);
    }
    if (c.chroma_key) {
        w.key("chroma_key");
        write_chroma_key(w, *c.chroma_key);
    }
    if (c.stabilize) {
        w.key("stabilize");
        w.write_unit_variant(file_name(*c.stabilize));
    }
    if (c.filter) {
        w.key("filter");
        write_filter(w, *c.filter);
    }
    if (c.lut) {
        w.key("lut");
        write_lut(w, *c.lut);
    }
    if (!c.adjust.is_default()) {
        w.key("adjust");
        write_color_adjustments(w, c.adjust);
    }
    if (c.animation_in) {
        w.key("animation_in");
        write_animation_ref(w, *c.animation_in);
    }
    if (c.animation_out) {
        w.key("animation_out");
        write_animation_ref(w, *c.animation_out);
    }
    if (c.animation_combo) {
        w.key("animation_combo");
        write_animation_ref(w, *c.animation_combo);
    }
    if (c.audio_role) {
        w.key("audio_role");
        w.write_unit_variant(file_name(*c.audio_role));
    }
    if (c.replaceable) {
        w.key("replaceable");
        write_replaceable(w, *c.replaceable);
    }
    if (c.text_editable) {
        w.field_bool("text_editable", true);
    }
    w.end_object();
}

// ---------------------------------------------------------------- reading

namespace {

// null gives none; anything else is read as the value.
template <class T, class F>
Read<void> read_optional_into(const JsonValue& v, std::optional<T>& out, F&& read) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    return assign(read(v), out);
}

}  // namespace

ReadResult<Replaceable> read_replaceable(const JsonValue& v) {
    Replaceable r{};
    static const Layout shape{"Replaceable", kReplaceableKeys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_u32(f), r.order);
            case 1: return assign(read_enum<SlotMedia>(f, kSlotMediaNames), r.accepts);
            default: return assign(read_optional_string(f), r.label);
        }
    });
    return finish(std::move(ok), r);
}

namespace {

// Every value of a parameter: its constant or each keyframe's.
template <class T, class F>
std::expected<void, ModelError> each_value(const Param<T>& p, F&& check) {
    if (const T* c = p.constant_value()) {
        return check(*c);
    }
    for (const Keyframe<T>& k : *p.keyframes()) {
        if (auto ok = check(k.value); !ok) return ok;
    }
    return {};
}

// A clip holds only what the edits would let it hold: a file that opens can
// then be played, edited and saved like any other project. Each rule is the
// edit's own, with its message, placed at the field's value in the file.
Read<void> check_clip(const Clip& c, const JsonValue& v) {
    const auto field_value = [&](std::string_view key) -> const JsonValue& {
        if (const JsonValue* f = v.find(key)) return *f;
        if (const auto* a = v.get_if<JsonArray>()) {
            for (std::size_t i = 0; i < kClipKeys.size() && i < a->size(); ++i) {
                if (kClipKeys[i] == key) return (*a)[i];
            }
        }
        return v;
    };
    const auto refuse = [&](std::string_view key, const ModelError& e) {
        return Fail(placed(ReadError{e.message()}, field_value(key)));
    };
    const auto check = [&](std::string_view key, std::expected<void, ModelError> r) -> Read<void> {
        if (!r) return refuse(key, r.error());
        return {};
    };
    const auto bad_range = ModelError(model_error::InvalidTimeRange{});

    if (c.timeline.start.value < 0 || c.timeline.duration.value < 1) {
        return refuse("timeline", bad_range);
    }
    if (const auto* media = c.media_source()) {
        if (media->source.duration.value < 1) return refuse("content", bad_range);
        if (media->source.start.value < 0) return refuse("content", ModelError(model_error::SourceOutOfBounds{}));
    } else if (const Generator* g = c.generator(); g != nullptr && g->get<generator::Sticker>() == nullptr) {
        // Sticker names are left to the catalogue of the build that shows them.
        if (auto r = check("content", validate_generator(*g)); !r) return r;
    }
    if (c.speed.num <= 0 || c.speed.den <= 0) {
        return refuse("speed", ModelError::invalid_parameter("speed must be positive"));
    }
    const auto transform = [&](auto&& param, auto&& rule) { return check("transform", each_value(param, rule)); };
    for (auto r : {transform(c.transform.position, check_position), transform(c.transform.anchor_point, check_anchor),
                   transform(c.transform.scale, check_scale), transform(c.transform.rotation, check_rotation),
                   transform(c.transform.opacity, check_opacity)}) {
        if (!r) return r;
    }
    if (auto r = check("speed_curve", validate_speed_curve(c.speed_curve)); !r) return r;
    if (auto r = check("volume", each_value(c.volume, check_volume)); !r) return r;
    if (auto r = check("pan", each_value(c.pan, check_pan)); !r) return r;
    if (auto r = check("fade_in", check_fade("fade_in", c.fade_in, c.timeline.duration.value)); !r) return r;
    if (auto r = check("fade_out", check_fade("fade_out", c.fade_out, c.timeline.duration.value)); !r) return r;
    if (auto r = check("crop", each_value(c.crop, validate_crop)); !r) return r;
    if (auto r = check("motion_blur", validate_motion_blur(c.motion_blur)); !r) return r;
    if (c.mask) {
        if (auto r = check("mask", validate_mask(*c.mask)); !r) return r;
    }
    if (c.chroma_key) {
        if (auto r = check("chroma_key", validate_chroma_key(c.chroma_key->strength, c.chroma_key->shadow)); !r) {
            return r;
        }
    }
    if (c.lut) {
        if (auto r = check("lut", validate_lut(*c.lut)); !r) return r;
    }
    return check("adjust", validate_color_adjustments(c.adjust));
}

}  // namespace

ReadResult<Clip> read_clip(const JsonValue& v) {
    Clip c{};
    static const Layout shape{"Clip", kClipKeys, required_bits({0, 1, 2})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_id<ClipId>(f), c.id);
            case 1: return assign(read_clip_source(f), c.content);
            case 2: return assign(read_time_range(f), c.timeline);
            case 3: return assign(read_bool(f), c.freeze_frame);
            case 4:
                // Linking clips later in this process draws new link ids;
                // they must not join a group that the file already uses.
                return read_optional_into(f, c.link, read_id<LinkId>);
            case 5: return assign(read_transform(f), c.transform);
            case 6: return assign(read_blend_mode(f), c.blend_mode);
            case 7: return assign(read_motion_blur(f), c.motion_blur);
            case 8: return assign(read_layer_styles(f), c.styles);
            case 9: return assign(read_rational(f), c.speed);
            case 10: return assign(read_bool(f), c.reversed);
            case 11: return assign(read_param<float>(f), c.speed_curve);
            case 12: return assign(read_bool(f), c.preserve_pitch);
            case 13: return assign(read_param<float>(f), c.volume);
            case 14: return assign(read_param<float>(f), c.pan);
            case 15: return assign(read_i64(f), c.fade_in);
            case 16: return assign(read_i64(f), c.fade_out);
            case 17: return assign(read_bool(f), c.denoise);
            case 18: return assign(read_param<CropRect>(f), c.crop);
            case 19: return assign(read_bool(f), c.flip_h);
            case 20: return assign(read_bool(f), c.flip_v);
            case 21: return assign(read_list(f, read_effect_instance), c.effects);
            case 22: return assign(read_list(f, read_i64), c.beats);
            case 23: return read_optional_into(f, c.mask, read_mask);
            case 24: return read_optional_into(f, c.chroma_key, read_chroma_key);
            case 25: return read_optional_into(f, c.stabilize, read_stabilize_level);
            case 26: return read_optional_into(f, c.filter, read_filter);
            case 27: return read_optional_into(f, c.lut, read_lut);
            case 28: return assign(read_color_adjustments(f), c.adjust);
            case 29: return read_optional_into(f, c.animation_in, read_animation_ref);
            case 30: return read_optional_into(f, c.animation_out, read_animation_ref);
            case 31: return read_optional_into(f, c.animation_combo, read_animation_ref);
            case 32:
                return read_optional_into(f, c.audio_role, [](const JsonValue& e) {
                    return read_enum<AudioRole>(e, kAudioRoleNames);
                });
            case 33: return read_optional_into(f, c.replaceable, read_replaceable);
            default: return assign(read_bool(f), c.text_editable);
        }
    });
    if (ok) {
        ok = check_clip(c, v);
    }
    return finish(std::move(ok), c);
}

}  // namespace tarvine::models::persist
