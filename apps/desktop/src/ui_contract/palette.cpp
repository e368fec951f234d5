#include "ui_contract/palette.hpp"

namespace tarvine::desktop::ui_contract {

namespace {

void with_type_styles(Palette& p) {
    p.mono_font_family = QStringLiteral("monospace");
    p.text_body_style.size = 13;
    p.text_body_style.weight = 400;
    p.text_body_style.italic = false;
    p.text_caption_style.size = 11;
    p.text_caption_style.weight = 400;
    p.text_caption_style.italic = false;
    p.text_title_style.size = 15;
    p.text_title_style.weight = 600;
    p.text_title_style.italic = false;
    p.text_heading_style.size = 13;
    p.text_heading_style.weight = 600;
    p.text_heading_style.italic = false;
    p.text_label_style.size = 12;
    p.text_label_style.weight = 500;
    p.text_label_style.italic = false;
    p.text_small_style.size = 12;
    p.text_small_style.weight = 400;
    p.text_small_style.italic = false;
}

void make_default(Palette& p) {
    with_type_styles(p);
    p.accent_alt = QColor(0, 163, 255, 255);  // #00a3ff
    p.accent_hover = QColor(43, 239, 214, 255);  // #2befd6
    p.on_accent = QColor(10, 10, 10, 255);  // #0a0a0a
    p.accent = QColor(0, 229, 199, 255);  // #00e5c7
    p.radius_large = 8;
    p.radius_medium = 6;
    p.radius_none = 0;
    p.radius_small = 3;
    p.layout_length_1 = 800;
    p.layout_length_2 = 800;
    p.layout_length_3 = 260;
    p.layout_length_4 = 280;
    p.layout_length_5 = 5;
    p.header_height = 40;
    p.padding_large = 16;
    p.padding = 10;
    p.spacing_none = 0;
    p.spacing = 8;
    p.padding_extra_large = 24;
    p.spacing_small = 4;
    p.spacing_extra_large = 30;
    p.border_width = 1;
    p.layout_length_6 = 3;
    p.layout_length_7 = 2;
    p.scrollbar_thickness = 10;
    p.scrollbar_thumb = QColor(99, 99, 99, 230);  // #636363/e6
    p.scrollbar_thumb_pressed = QColor(154, 154, 154, 255);  // #9a9a9a
    p.scrollbar_thumb_hover = QColor(122, 122, 122, 255);  // #7a7a7a
    p.scrollbar_inset = 2;
    p.scrollbar_min_length = 24;
    p.scrollbar_radius = 1;
    p.scrollbar_track = QColor(44, 44, 46, 153);  // #2c2c2e/99
    p.toolbar_surface = QColor(20, 20, 20, 255);  // #141414
    p.toolbar_surface_alt = QColor(20, 20, 20, 255);  // #141414
    p.danger = QColor(255, 107, 107, 255);  // #ff6b6b
    p.transcript_surface = QColor(20, 20, 20, 255);  // #141414
    p.plan_surface = QColor(31, 31, 31, 255);  // #1f1f1f
    p.accent_muted = QColor(50, 146, 133, 69);  // #329285/45
    p.text_faint = QColor(255, 255, 255, 68);  // #ffffff/44
    p.plan_border = QColor(58, 58, 58, 255);  // #3a3a3a
    p.overlay_faint = QColor(255, 255, 255, 16);  // #ffffff/10
    p.overlay = QColor(255, 255, 255, 28);  // #ffffff/1c
    p.accent_tint = QColor(0, 229, 199, 36);  // #00e5c7/24
    p.card = QColor(38, 38, 38, 255);  // #262626
    p.card_hover = QColor(48, 48, 48, 255);  // #303030
    p.radius_panel = 6;
    p.background = QColor(20, 20, 20, 255);  // #141414
    p.media_background = QColor(0, 0, 0, 255);  // #000000
    p.tile = QColor(22, 22, 22, 255);  // #161616
    p.text_muted = QColor(115, 115, 115, 255);  // #737373
    p.text = QColor(255, 255, 255, 255);  // #ffffff
    p.text_secondary = QColor(163, 163, 163, 255);  // #a3a3a3
    p.track_header = QColor(41, 41, 41, 255);  // #292929
    p.track_header_alt = QColor(55, 55, 55, 255);  // #373737
    p.layout_length_9 = 58;
    p.layout_length_10 = 4;
    p.layout_length_11 = 60;
}

void make_ember(Palette& p) {
    with_type_styles(p);
    p.accent_alt = QColor(255, 94, 61, 255);  // #ff5e3d
    p.accent_hover = QColor(255, 200, 120, 255);  // #ffc878
    p.on_accent = QColor(34, 20, 5, 255);  // #221405
    p.accent = QColor(255, 180, 84, 255);  // #ffb454
    p.radius_large = 10;
    p.radius_medium = 7;
    p.radius_none = 0;
    p.radius_small = 4;
    p.layout_length_1 = 800;
    p.layout_length_2 = 800;
    p.layout_length_3 = 260;
    p.layout_length_4 = 280;
    p.layout_length_5 = 5;
    p.header_height = 40;
    p.padding_large = 16;
    p.padding = 10;
    p.spacing_none = 0;
    p.spacing = 8;
    p.padding_extra_large = 24;
    p.spacing_small = 4;
    p.spacing_extra_large = 30;
    p.border_width = 1;
    p.layout_length_6 = 3;
    p.layout_length_7 = 2;
    p.scrollbar_thickness = 10;
    p.scrollbar_thumb = QColor(107, 95, 83, 230);  // #6b5f53/e6
    p.scrollbar_thumb_pressed = QColor(160, 142, 124, 255);  // #a08e7c
    p.scrollbar_thumb_hover = QColor(131, 117, 103, 255);  // #837567
    p.scrollbar_inset = 2;
    p.scrollbar_min_length = 24;
    p.scrollbar_radius = 1;
    p.scrollbar_track = QColor(50, 42, 35, 153);  // #322a23/99
    p.toolbar_surface = QColor(25, 21, 18, 255);  // #191512
    p.toolbar_surface_alt = QColor(25, 21, 18, 255);  // #191512
    p.danger = QColor(255, 122, 107, 255);  // #ff7a6b
    p.transcript_surface = QColor(25, 21, 18, 255);  // #191512
    p.plan_surface = QColor(42, 34, 28, 255);  // #2a221c
    p.accent_muted = QColor(255, 180, 84, 69);  // #ffb454/45
    p.text_faint = QColor(244, 237, 227, 68);  // #f4ede3/44
    p.plan_border = QColor(61, 52, 44, 255);  // #3d342c
    p.overlay_faint = QColor(244, 237, 227, 16);  // #f4ede3/10
    p.overlay = QColor(244, 237, 227, 28);  // #f4ede3/1c
    p.accent_tint = QColor(255, 180, 84, 36);  // #ffb454/24
    p.card = QColor(36, 30, 25, 255);  // #241e19
    p.card_hover = QColor(46, 38, 32, 255);  // #2e2620
    p.radius_panel = 7;
    p.background = QColor(25, 21, 18, 255);  // #191512
    p.media_background = QColor(11, 9, 8, 255);  // #0b0908
    p.tile = QColor(30, 25, 21, 255);  // #1e1915
    p.text_muted = QColor(124, 113, 100, 255);  // #7c7164
    p.text = QColor(244, 237, 227, 255);  // #f4ede3
    p.text_secondary = QColor(176, 163, 149, 255);  // #b0a395
    p.track_header = QColor(39, 32, 25, 255);  // #272019
    p.track_header_alt = QColor(58, 49, 40, 255);  // #3a3128
    p.layout_length_9 = 58;
    p.layout_length_10 = 4;
    p.layout_length_11 = 60;
}

void make_dark_blue(Palette& p) {
    with_type_styles(p);
    p.accent_alt = QColor(91, 141, 239, 255);  // #5b8def
    p.accent_hover = QColor(230, 180, 34, 255);  // #e6b422
    p.on_accent = QColor(13, 15, 20, 255);  // #0d0f14
    p.accent = QColor(212, 160, 23, 255);  // #d4a017
    p.radius_large = 8;
    p.radius_medium = 6;
    p.radius_none = 0;
    p.radius_small = 3;
    p.layout_length_1 = 800;
    p.layout_length_2 = 800;
    p.layout_length_3 = 260;
    p.layout_length_4 = 280;
    p.layout_length_5 = 5;
    p.header_height = 40;
    p.padding_large = 16;
    p.padding = 10;
    p.spacing_none = 0;
    p.spacing = 8;
    p.padding_extra_large = 24;
    p.spacing_small = 4;
    p.spacing_extra_large = 30;
    p.border_width = 1;
    p.layout_length_6 = 3;
    p.layout_length_7 = 2;
    p.scrollbar_thickness = 10;
    p.scrollbar_thumb = QColor(92, 101, 120, 230);  // #5c6578/e6
    p.scrollbar_thumb_pressed = QColor(154, 163, 181, 255);  // #9aa3b5
    p.scrollbar_thumb_hover = QColor(116, 128, 153, 255);  // #748099
    p.scrollbar_inset = 2;
    p.scrollbar_min_length = 24;
    p.scrollbar_radius = 1;
    p.scrollbar_track = QColor(42, 49, 66, 153);  // #2a3142/99
    p.toolbar_surface = QColor(28, 34, 48, 255);  // #1c2230
    p.toolbar_surface_alt = QColor(18, 22, 31, 255);  // #12161f
    p.danger = QColor(255, 107, 107, 255);  // #ff6b6b
    p.transcript_surface = QColor(18, 22, 31, 255);  // #12161f
    p.plan_surface = QColor(21, 26, 38, 255);  // #151a26
    p.accent_muted = QColor(212, 160, 23, 69);  // #d4a017/45
    p.text_faint = QColor(238, 240, 244, 68);  // #eef0f4/44
    p.plan_border = QColor(42, 49, 66, 255);  // #2a3142
    p.overlay_faint = QColor(238, 240, 244, 16);  // #eef0f4/10
    p.overlay = QColor(238, 240, 244, 28);  // #eef0f4/1c
    p.accent_tint = QColor(18, 22, 31, 255);  // #12161f
    p.card = QColor(26, 32, 48, 255);  // #1a2030
    p.card_hover = QColor(34, 42, 58, 255);  // #222a3a
    p.radius_panel = 6;
    p.background = QColor(18, 22, 31, 255);  // #12161f
    p.media_background = QColor(8, 11, 18, 255);  // #080b12
    p.tile = QColor(18, 22, 31, 255);  // #12161f
    p.text_muted = QColor(92, 101, 120, 255);  // #5c6578
    p.text = QColor(238, 240, 244, 255);  // #eef0f4
    p.text_secondary = QColor(154, 163, 181, 255);  // #9aa3b5
    p.track_header = QColor(22, 28, 40, 255);  // #161c28
    p.track_header_alt = QColor(37, 45, 61, 255);  // #252d3d
    p.layout_length_9 = 58;
    p.layout_length_10 = 4;
    p.layout_length_11 = 60;
}
}  // namespace

QFont Palette::font_for(const TypeStyle* style, bool mono) const {
    if (style == nullptr) style = &text_body_style;
    // An empty UI family leaves the application's default family in place.
    QFont font = mono || !font_family.isEmpty() ? QFont(mono ? mono_font_family : font_family) : QFont();
    font.setPixelSize(static_cast<int>(style->size));
    font.setWeight(static_cast<QFont::Weight>(style->weight));
    font.setItalic(style->italic);
    return font;
}

const Palette& palette_for_index(int theme_index) {
    struct Themes {
        Palette default_palette, ember, dark_blue;
        Themes() {
            make_default(default_palette);
            make_ember(ember);
            make_dark_blue(dark_blue);
        }
    };
    static const Themes themes;
    switch (theme_index) {
        case 0: return themes.default_palette;
        case 1: return themes.ember;
        default: return themes.dark_blue;
    }
}

}  // namespace tarvine::desktop::ui_contract
