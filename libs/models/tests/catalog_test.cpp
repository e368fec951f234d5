#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "tarvine/models/catalog.hpp"

using namespace tarvine::models;

namespace {

template <class Rows, class Lookup>
void expect_every_row_found_by_its_own_id(const Rows& rows, Lookup lookup, std::size_t want) {
    EXPECT_EQ(rows.size(), want);
    std::set<std::string_view> seen;
    for (const auto& row : rows) {
        EXPECT_TRUE(seen.insert(row.id).second) << "duplicate id " << row.id;
        // Looking up a copy, not the row's own view, so the match is by bytes.
        const std::string copy(row.id);
        EXPECT_EQ(lookup(copy), &row) << row.id;
    }
}

}  // namespace

TEST(Catalog, EveryIdIsFoundAndUnique) {
    expect_every_row_found_by_its_own_id(effect_defs(), effect_def, 12);
    expect_every_row_found_by_its_own_id(transition_defs(), transition_def, 8);
    expect_every_row_found_by_its_own_id(filter_defs(), filter_def, 10);
    expect_every_row_found_by_its_own_id(animation_presets(), animation_preset, 31);
}

TEST(Catalog, UnknownIdsAreNotFound) {
    for (std::string_view id : {"", "Glow", "glow ", " glow", "GLOW", "sepia", "glo", "glowx"}) {
        EXPECT_EQ(effect_def(id), nullptr) << "'" << id << "'";
    }
    EXPECT_EQ(transition_def("dissolve"), nullptr);
    EXPECT_EQ(transition_def("Crossfade"), nullptr);
    EXPECT_EQ(transition_def(""), nullptr);
    EXPECT_EQ(filter_def("vintage"), nullptr);
    EXPECT_EQ(filter_def("Vivid"), nullptr);
    EXPECT_EQ(animation_preset("Fade in"), nullptr);
    EXPECT_EQ(animation_preset("fade_in\n"), nullptr);
    // An id with an embedded NUL is not its prefix.
    EXPECT_EQ(effect_def(std::string_view("glow\0", 5)), nullptr);
}

TEST(Catalog, EffectRowsVerbatim) {
    const EffectDef* glow = effect_def("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->label, "Glow");
    ASSERT_EQ(glow->params.size(), 2u);
    EXPECT_EQ(glow->params[0].name, "threshold");
    EXPECT_EQ(glow->params[0].label, "Threshold");
    EXPECT_EQ(glow->params[0].default_value, 0.7f);
    EXPECT_EQ(glow->params[1].name, "intensity");
    EXPECT_EQ(glow->params[1].max, 4.0f);

    const EffectDef* pixelate = effect_def("pixelate");
    ASSERT_NE(pixelate, nullptr);
    ASSERT_EQ(pixelate->params.size(), 1u);
    EXPECT_EQ(pixelate->params[0].label, "Cell Size");
    EXPECT_EQ(pixelate->params[0].min, 1.0f);
    EXPECT_EQ(pixelate->params[0].max, 256.0f);
    EXPECT_EQ(effect_def("grain")->label, "Film Grain");
    EXPECT_EQ(effect_def("vignette")->params[0].default_value, 0.6f);

    const EffectDef* overlay = effect_def("color_overlay");
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->params.size(), 3u);  // index 3 does not exist
    const EffectParamDef& offset = overlay->params[1];
    EXPECT_EQ(offset.name, "offset");
    EXPECT_EQ(offset.kind, EffectParamKind::Vec2);
    EXPECT_EQ(offset.min, -1.0f);
    EXPECT_EQ(offset.max, 1.0f);
    EXPECT_EQ(overlay->params[0].kind, EffectParamKind::Color);
    EXPECT_EQ(overlay->params[0].default_color, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(overlay->param("amount"), &overlay->params[2]);
    EXPECT_EQ(overlay->param("Amount"), nullptr);

    const EffectDef* duotone = effect_def("duotone");
    ASSERT_NE(duotone, nullptr);
    EXPECT_EQ(duotone->params[0].name, "shadow_color");
    EXPECT_EQ(duotone->params[0].label, "Shadow");
    EXPECT_EQ(duotone->params[0].default_color, (std::array<std::uint8_t, 4>{20, 16, 60, 255}));
    EXPECT_EQ(duotone->params[1].default_color, (std::array<std::uint8_t, 4>{255, 220, 160, 255}));
    // Fields that do not apply to a colour are zero.
    EXPECT_EQ(duotone->params[0].default_value, 0.0f);
    EXPECT_EQ(duotone->params[0].max, 0.0f);
}

TEST(Catalog, EffectOrderAndLabels) {
    const char* want[][2] = {
        {"gaussian_blur", "Gaussian Blur"},
        {"vignette", "Vignette"},
        {"sharpen", "Sharpen"},
        {"pixelate", "Pixelate"},
        {"glitch", "Glitch"},
        {"chromatic_aberration", "Chromatic Aberration"},
        {"grain", "Film Grain"},
        {"glow", "Glow"},
        {"zoom_blur", "Zoom Blur"},
        {"mirror", "Mirror"},
        {"color_overlay", "Color Overlay"},
        {"duotone", "Duotone"},
    };
    ASSERT_EQ(effect_defs().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(effect_defs()[i].id, want[i][0]);
        EXPECT_EQ(effect_defs()[i].label, want[i][1]);
    }
    EXPECT_EQ(transition_def("crossfade")->label, "Cross Fade");
    EXPECT_EQ(transition_def("dip_to_white")->label, "Dip to White");
    EXPECT_EQ(filter_def("berry")->label, "Berry");
}

TEST(Catalog, EveryDefaultLiesInItsRange) {
    for (const EffectDef& e : effect_defs()) {
        for (const EffectParamDef& p : e.params) {
            switch (p.kind) {
            case EffectParamKind::Scalar:
                EXPECT_LE(p.min, p.default_value) << e.id << "." << p.name;
                EXPECT_LE(p.default_value, p.max) << e.id << "." << p.name;
                EXPECT_EQ(p.default_vec2, (std::array<float, 2>{0, 0}));
                break;
            case EffectParamKind::Vec2:
                for (float v : p.default_vec2) {
                    EXPECT_LE(p.min, v) << e.id << "." << p.name;
                    EXPECT_LE(v, p.max) << e.id << "." << p.name;
                }
                break;
            case EffectParamKind::Color:
                EXPECT_EQ(p.min, 0.0f);
                EXPECT_EQ(p.max, 0.0f);
                break;
            }
        }
    }
}

TEST(Catalog, AnimationPresetScanAndColumns) {
    const AnimationPreset* out = animation_preset("char_typewriter_out");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out - animation_presets().data(), 22);
    EXPECT_EQ(out->label, "Type out");
    EXPECT_EQ(out->slot, AnimationSlot::Out);
    EXPECT_TRUE(out->text_only);

    const AnimationPreset* combo = animation_preset("typewriter");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo - animation_presets().data(), 23);
    EXPECT_EQ(combo->slot, AnimationSlot::Combo);

    // Rows 0-14 are general presets, 15-30 text presets; labels repeat.
    for (std::size_t i = 0; i < animation_presets().size(); ++i) {
        const AnimationPreset& p = animation_presets()[i];
        const bool text = i >= 15;
        EXPECT_TRUE(p.speed_adjustable) << p.id;
        EXPECT_TRUE(p.intensity_adjustable) << p.id;
        EXPECT_EQ(p.stagger_adjustable, text) << p.id;
        EXPECT_EQ(p.text_only, text) << p.id;
    }
    EXPECT_EQ(animation_preset("fade_in")->label, "Fade in");
    EXPECT_EQ(animation_preset("char_fade_in")->label, "Fade in");
    EXPECT_EQ(animation_preset("drop")->slot, AnimationSlot::Out);
    EXPECT_EQ(animation_preset("breathe")->slot, AnimationSlot::Combo);
    EXPECT_EQ(animation_preset("char_pop_in")->slot, AnimationSlot::In);
    EXPECT_EQ(static_cast<int>(AnimationSlot::Combo), 2);
}

TEST(Catalog, EffectDefForNamesTheUnknownId) {
    struct Instance {
        std::string effect_id;
    };
    auto ok = effect_def_for(Instance{"glow"});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, effect_def("glow"));

    auto bad = effect_def_for(Instance{"sepia"});
    ASSERT_FALSE(bad.has_value());
    ASSERT_TRUE(bad.error().is<model_error::InvalidParameter>());
    EXPECT_EQ(bad.error().get<model_error::InvalidParameter>()->message, "unknown effect 'sepia'");
    EXPECT_EQ(effect_def_for(std::string_view("")).error().get<model_error::InvalidParameter>()->message,
              "unknown effect ''");
}

TEST(Catalog, KindNames) {
    std::ostringstream os;
    os << EffectParamKind::Scalar << ' ' << EffectParamKind::Vec2 << ' ' << EffectParamKind::Color
       << ' ' << AnimationSlot::In << ' ' << AnimationSlot::Out << ' ' << AnimationSlot::Combo;
    EXPECT_EQ(os.str(), "Scalar Vec2 Color In Out Combo");
}
