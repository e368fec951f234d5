#include <gtest/gtest.h>

#include <QMetaProperty>

#include <cmath>
#include <limits>
#include <string>

#include "ui_contract/clip_values.hpp"
#include "ui_contract/inspector_records.hpp"
#include "ui_contract/palette.hpp"
#include "tarvine/models/sticker_asset.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace models = tarvine::models;

namespace {

ui::TextStyleParams sample_style() {
    ui::TextStyleParams s;
    s.font_family = QStringLiteral("Inter");
    s.size = 48;
    s.letter_spacing = 1.5F;
    s.shadow_blur = 4;
    s.align_h = 1;
    s.fill_color = QColor(255, 255, 255, 255);
    s.stroke_color = QColor(10, 20, 30, 200);
    s.bold = true;
    s.shadow_enabled = true;
    return s;
}

TEST(TextStyleParams, Equality) {
    struct Case {
        const char* what;
        void (*change)(ui::TextStyleParams&);
        bool equal;
    };
    const Case cases[] = {
        {"an unchanged copy", [](ui::TextStyleParams&) {}, true},
        {"the same colour made another way",
         [](ui::TextStyleParams& s) { s.fill_color = QColor::fromRgbF(1.0F, 1.0F, 1.0F, 1.0F); }, true},
        {"the alpha of one colour", [](ui::TextStyleParams& s) { s.stroke_color.setAlpha(201); }, false},
        {"one length", [](ui::TextStyleParams& s) { s.shadow_blur = 4.5F; }, false},
        {"one integer", [](ui::TextStyleParams& s) { s.align_v = 2; }, false},
        {"one flag", [](ui::TextStyleParams& s) { s.wrap = true; }, false},
        {"the family's case", [](ui::TextStyleParams& s) { s.font_family = QStringLiteral("inter"); }, false},
    };
    for (const Case& c : cases) {
        ui::TextStyleParams changed = sample_style();
        c.change(changed);
        EXPECT_EQ(changed == sample_style(), c.equal) << c.what;
        EXPECT_EQ(sample_style() == changed, c.equal) << c.what;
    }
}

TEST(TextStyleParams, NotANumberIsUnequalToItself) {
    ui::TextStyleParams s = sample_style();
    s.size = std::numeric_limits<float>::quiet_NaN();
    const ui::TextStyleParams& same = s;
    EXPECT_FALSE(s == same);
}

TEST(TextStyleParams, FamilyComparesCodeUnitsWithoutNormalising) {
    ui::TextStyleParams composed = sample_style();
    ui::TextStyleParams decomposed = sample_style();
    composed.font_family = QString::fromUtf8("Caf\xC3\xA9");    // é as one code point
    decomposed.font_family = QString::fromUtf8("Cafe\xCC\x81");  // e + combining acute
    ASSERT_EQ(composed.font_family.normalized(QString::NormalizationForm_C),
              decomposed.font_family.normalized(QString::NormalizationForm_C));
    EXPECT_FALSE(composed == decomposed);
}

TEST(InspectorClip, DefaultRecordIsEmpty) {
    const ui::InspectorClip clip;
    const QMetaObject& meta = ui::InspectorClip::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        const QVariant v = p.readOnGadget(&clip);
        switch (v.metaType().id()) {
            case QMetaType::QString: EXPECT_TRUE(v.toString().isEmpty()) << p.name(); break;
            case QMetaType::Bool: EXPECT_FALSE(v.toBool()) << p.name(); break;
            case QMetaType::Int:
            case QMetaType::Float: EXPECT_EQ(v.toDouble(), 0.0) << p.name(); break;
            default: EXPECT_TRUE(v.value<QList<qint32>>().isEmpty()) << p.name(); break;
        }
    }
}

TEST(InspectorClip, CopyIsIndependentButSharesItsLists) {
    ui::InspectorClip source;
    source.clip_id = QStringLiteral("12");
    source.start_tick = 30;
    source.beat_frames = {10, 20, 30};
    ui::InspectorClip copy = source;
    copy.start_tick = 90;
    copy.crop_w = 0.5F;
    EXPECT_EQ(source.start_tick, 30);
    EXPECT_EQ(source.crop_w, 0.0F);
    EXPECT_EQ(copy.beat_frames.constData(), source.beat_frames.constData());
    EXPECT_EQ(copy.clip_id.constData(), source.clip_id.constData());
}

TEST(ClipValues, KindOfEveryClipSource) {
    namespace gen = models::generator;
    const std::string known_sticker{models::sticker_assets().front().name};
    const auto kind_of = [](auto generator) { return ui::clip_kind(models::Generator{std::move(generator)}); };
    EXPECT_EQ(ui::clip_kind(models::clip_source::Media{}), "");
    EXPECT_EQ(kind_of(gen::Text{}), "text");
    EXPECT_EQ(kind_of(gen::SolidColor{}), "solid");
    EXPECT_EQ(kind_of(gen::Shape{models::shape::Rectangle{}}), "rect");
    EXPECT_EQ(kind_of(gen::Shape{models::shape::Ellipse{}}), "ellipse");
    EXPECT_EQ(kind_of(gen::Shape{models::shape::Star{5}}), "rect");
    EXPECT_EQ(kind_of(gen::Sticker{known_sticker}), "sticker");
    EXPECT_EQ(kind_of(gen::Sticker{"no-such-sticker"}), "");
    EXPECT_EQ(kind_of(gen::Lottie{"/a.json", 10, 10}), "sticker");
    EXPECT_EQ(kind_of(gen::Effect{}), "effect");
    EXPECT_EQ(kind_of(gen::Filter{}), "filter");
    EXPECT_EQ(kind_of(gen::Adjustment{}), "adjustment");
}

TEST(ClipValues, BlendModesInModelOrder) {
    const std::pair<std::string_view, std::string_view> want[] = {
        {"normal", "Normal"},           {"darken", "Darken"},         {"multiply", "Multiply"},
        {"color_burn", "Color Burn"},   {"lighten", "Lighten"},       {"screen", "Screen"},
        {"color_dodge", "Color Dodge"}, {"add", "Add"},               {"overlay", "Overlay"},
        {"soft_light", "Soft Light"},   {"hard_light", "Hard Light"}, {"difference", "Difference"},
        {"exclusion", "Exclusion"},
    };
    static_assert(std::size(want) == models::kBlendModeCount);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const auto mode = static_cast<models::BlendMode>(i);
        EXPECT_EQ(ui::blend_mode_id(mode), want[i].first) << i;
        EXPECT_EQ(ui::blend_mode_label(mode), want[i].second) << i;
    }
}

TEST(ClipValues, SourceAspect) {
    struct Case {
        std::int64_t w, h;
        float aspect;
    };
    const Case cases[] = {
        {1920, 1080, 1920.0F / 1080.0F}, {1080, 1920, 0.5625F}, {0, 1080, 1.0F},
        {1920, 0, 1.0F},                 {-5, 10, 1.0F},        {1, 1, 1.0F},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ui::source_aspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

// The palette table, as the three themes define it.
struct PaletteRow {
    const char* field;
    bool colour;
    const char* theme[3];  // #rrggbb, /aa when not opaque; or a length
};
const PaletteRow kPaletteRows[] = {
        {"accent_alt", true, "#00a3ff", "#ff5e3d", "#5b8def"},
        {"accent_hover", true, "#2befd6", "#ffc878", "#e6b422"},
        {"on_accent", true, "#0a0a0a", "#221405", "#0d0f14"},
        {"accent", true, "#00e5c7", "#ffb454", "#d4a017"},
        {"radius_large", false, "8", "10", "8"},
        {"radius_medium", false, "6", "7", "6"},
        {"radius_none", false, "0", "0", "0"},
        {"radius_small", false, "3", "4", "3"},
        {"layout_length_1", false, "800", "800", "800"},
        {"layout_length_2", false, "800", "800", "800"},
        {"layout_length_3", false, "260", "260", "260"},
        {"layout_length_4", false, "280", "280", "280"},
        {"layout_length_5", false, "5", "5", "5"},
        {"header_height", false, "40", "40", "40"},
        {"padding_large", false, "16", "16", "16"},
        {"padding", false, "10", "10", "10"},
        {"spacing_none", false, "0", "0", "0"},
        {"spacing", false, "8", "8", "8"},
        {"padding_extra_large", false, "24", "24", "24"},
        {"spacing_small", false, "4", "4", "4"},
        {"spacing_extra_large", false, "30", "30", "30"},
        {"border_width", false, "1", "1", "1"},
        {"layout_length_6", false, "3", "3", "3"},
        {"layout_length_7", false, "2", "2", "2"},
        {"scrollbar_thickness", false, "10", "10", "10"},
        {"scrollbar_thumb", true, "#636363/e6", "#6b5f53/e6", "#5c6578/e6"},
        {"scrollbar_thumb_pressed", true, "#9a9a9a", "#a08e7c", "#9aa3b5"},
        {"scrollbar_thumb_hover", true, "#7a7a7a", "#837567", "#748099"},
        {"scrollbar_inset", false, "2", "2", "2"},
        {"scrollbar_min_length", false, "24", "24", "24"},
        {"scrollbar_radius", false, "1", "1", "1"},
        {"scrollbar_track", true, "#2c2c2e/99", "#322a23/99", "#2a3142/99"},
        {"toolbar_surface", true, "#141414", "#191512", "#1c2230"},
        {"toolbar_surface_alt", true, "#141414", "#191512", "#12161f"},
        {"danger", true, "#ff6b6b", "#ff7a6b", "#ff6b6b"},
        {"transcript_surface", true, "#141414", "#191512", "#12161f"},
        {"plan_surface", true, "#1f1f1f", "#2a221c", "#151a26"},
        {"accent_muted", true, "#329285/45", "#ffb454/45", "#d4a017/45"},
        {"text_faint", true, "#ffffff/44", "#f4ede3/44", "#eef0f4/44"},
        {"plan_border", true, "#3a3a3a", "#3d342c", "#2a3142"},
        {"overlay_faint", true, "#ffffff/10", "#f4ede3/10", "#eef0f4/10"},
        {"overlay", true, "#ffffff/1c", "#f4ede3/1c", "#eef0f4/1c"},
        {"accent_tint", true, "#00e5c7/24", "#ffb454/24", "#12161f"},
        {"card", true, "#262626", "#241e19", "#1a2030"},
        {"card_hover", true, "#303030", "#2e2620", "#222a3a"},
        {"radius_panel", false, "6", "7", "6"},
        {"background", true, "#141414", "#191512", "#12161f"},
        {"media_background", true, "#000000", "#0b0908", "#080b12"},
        {"tile", true, "#161616", "#1e1915", "#12161f"},
        {"text_muted", true, "#737373", "#7c7164", "#5c6578"},
        {"text", true, "#ffffff", "#f4ede3", "#eef0f4"},
        {"text_secondary", true, "#a3a3a3", "#b0a395", "#9aa3b5"},
        {"track_header", true, "#292929", "#272019", "#161c28"},
        {"track_header_alt", true, "#373737", "#3a3128", "#252d3d"},
        {"layout_length_9", false, "58", "58", "58"},
        {"layout_length_10", false, "4", "4", "4"},
        {"layout_length_11", false, "60", "60", "60"},
};

struct TypeRow {
    const char* field;
    int size;
    int weight;
    bool italic;
};
const TypeRow kTypeRows[] = {
        {"text_body", 13, 400, false},
        {"text_caption", 11, 400, false},
        {"text_title", 15, 600, false},
        {"text_heading", 13, 600, false},
        {"text_label", 12, 500, false},
        {"text_small", 12, 400, false},
};

QColor parse_colour(const std::string& text) {
    const QColor rgb(QString::fromStdString(text.substr(0, 7)));
    QColor c = rgb;
    if (text.size() > 7) c.setAlpha(std::stoi(text.substr(8, 2), nullptr, 16));
    return c;
}

void expect_theme(int index, int column) {
    const ui::Palette& p = ui::palette_for_index(index);
    const QMetaObject& meta = ui::Palette::staticMetaObject;
    for (const PaletteRow& row : kPaletteRows) {
        const int at = meta.indexOfProperty(row.field);
        ASSERT_GE(at, 0) << row.field;
        const QVariant v = meta.property(at).read(&p);
        if (row.colour) {
            EXPECT_EQ(v.value<QColor>().rgba(), parse_colour(row.theme[column]).rgba())
                << "theme " << index << " " << row.field;
        } else {
            EXPECT_EQ(v.toDouble(), std::stod(row.theme[column])) << "theme " << index << " " << row.field;
        }
    }
    for (const TypeRow& row : kTypeRows) {
        const int at = meta.indexOfProperty(row.field);
        ASSERT_GE(at, 0) << row.field;
        const auto* style = meta.property(at).read(&p).value<ui::TypeStyle*>();
        ASSERT_NE(style, nullptr) << row.field;
        EXPECT_EQ(style->size, row.size) << row.field;
        EXPECT_EQ(style->weight, row.weight) << row.field;
        EXPECT_EQ(style->italic, row.italic) << row.field;
    }
    EXPECT_EQ(p.font_family, QString());
    EXPECT_EQ(p.mono_font_family, QStringLiteral("monospace"));
}

TEST(Palette, EveryFieldOfTheThreeThemes) {
    expect_theme(0, 0);
    expect_theme(1, 1);
    expect_theme(2, 2);
}

TEST(Palette, AnyOtherIndexIsDarkBlue) {
    expect_theme(7, 2);
    expect_theme(-1, 2);
}

}  // namespace
