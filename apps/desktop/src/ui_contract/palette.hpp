#pragma once

// The theme palette: the fonts, type styles, colours and lengths every
// widget takes. Three fixed palettes, chosen by ThemeGlobal::theme_index.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvine::desktop::ui_contract {

// A text style of the palette. An object rather than a value: labels bind
// to one by reference, which costs the QML engine far less per label than a
// value copied into every binding.
class TypeStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("type styles belong to the theme palette")
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(bool italic MEMBER italic CONSTANT)

public:
    TypeStyle() = default;
    TypeStyle(double s, int w, bool i) : size(s), weight(w), italic(i) {}

    double size = 0;  // logical pixels
    int weight = 0;   // CSS weight
    bool italic = false;
};

// One object per theme, never changing: QML reads its fields as plain object
// properties (no copy of the whole record per binding), and a theme switch
// is one notification of ThemeGlobal.palette.
class Palette : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString font_family MEMBER font_family CONSTANT)
    Q_PROPERTY(QString mono_font_family MEMBER mono_font_family CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_body READ text_body CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_caption READ text_caption CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_title READ text_title CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_heading READ text_heading CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_label READ text_label CONSTANT)
    Q_PROPERTY(tarvine::desktop::ui_contract::TypeStyle* text_small READ text_small CONSTANT)
    Q_PROPERTY(QColor accent_alt MEMBER accent_alt CONSTANT)
    Q_PROPERTY(QColor accent_hover MEMBER accent_hover CONSTANT)
    Q_PROPERTY(QColor on_accent MEMBER on_accent CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(double radius_large MEMBER radius_large CONSTANT)
    Q_PROPERTY(double radius_medium MEMBER radius_medium CONSTANT)
    Q_PROPERTY(double radius_none MEMBER radius_none CONSTANT)
    Q_PROPERTY(double radius_small MEMBER radius_small CONSTANT)
    Q_PROPERTY(double layout_length_1 MEMBER layout_length_1 CONSTANT)
    Q_PROPERTY(double layout_length_2 MEMBER layout_length_2 CONSTANT)
    Q_PROPERTY(double layout_length_3 MEMBER layout_length_3 CONSTANT)
    Q_PROPERTY(double layout_length_4 MEMBER layout_length_4 CONSTANT)
    Q_PROPERTY(double layout_length_5 MEMBER layout_length_5 CONSTANT)
    Q_PROPERTY(double header_height MEMBER header_height CONSTANT)
    Q_PROPERTY(double padding_large MEMBER padding_large CONSTANT)
    Q_PROPERTY(double padding MEMBER padding CONSTANT)
    Q_PROPERTY(double spacing_none MEMBER spacing_none CONSTANT)
    Q_PROPERTY(double spacing MEMBER spacing CONSTANT)
    Q_PROPERTY(double padding_extra_large MEMBER padding_extra_large CONSTANT)
    Q_PROPERTY(double spacing_small MEMBER spacing_small CONSTANT)
    Q_PROPERTY(double spacing_extra_large MEMBER spacing_extra_large CONSTANT)
    Q_PROPERTY(double border_width MEMBER border_width CONSTANT)
    Q_PROPERTY(double layout_length_6 MEMBER layout_length_6 CONSTANT)
    Q_PROPERTY(double layout_length_7 MEMBER layout_length_7 CONSTANT)
    Q_PROPERTY(double scrollbar_thickness MEMBER scrollbar_thickness CONSTANT)
    Q_PROPERTY(QColor scrollbar_thumb MEMBER scrollbar_thumb CONSTANT)
    Q_PROPERTY(QColor scrollbar_thumb_pressed MEMBER scrollbar_thumb_pressed CONSTANT)
    Q_PROPERTY(QColor scrollbar_thumb_hover MEMBER scrollbar_thumb_hover CONSTANT)
    Q_PROPERTY(double scrollbar_inset MEMBER scrollbar_inset CONSTANT)
    Q_PROPERTY(double scrollbar_min_length MEMBER scrollbar_min_length CONSTANT)
    Q_PROPERTY(double scrollbar_radius MEMBER scrollbar_radius CONSTANT)
    Q_PROPERTY(QColor scrollbar_track MEMBER scrollbar_track CONSTANT)
    Q_PROPERTY(QColor toolbar_surface MEMBER toolbar_surface CONSTANT)
    Q_PROPERTY(QColor toolbar_surface_alt MEMBER toolbar_surface_alt CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor transcript_surface MEMBER transcript_surface CONSTANT)
    Q_PROPERTY(QColor plan_surface MEMBER plan_surface CONSTANT)
    Q_PROPERTY(QColor accent_muted MEMBER accent_muted CONSTANT)
    Q_PROPERTY(QColor text_faint MEMBER text_faint CONSTANT)
    Q_PROPERTY(QColor plan_border MEMBER plan_border CONSTANT)
    Q_PROPERTY(QColor overlay_faint MEMBER overlay_faint CONSTANT)
    Q_PROPERTY(QColor overlay MEMBER overlay CONSTANT)
    Q_PROPERTY(QColor accent_tint MEMBER accent_tint CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor card_hover MEMBER card_hover CONSTANT)
    Q_PROPERTY(double radius_panel MEMBER radius_panel CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor media_background MEMBER media_background CONSTANT)
    Q_PROPERTY(QColor tile MEMBER tile CONSTANT)
    Q_PROPERTY(QColor text_muted MEMBER text_muted CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor text_secondary MEMBER text_secondary CONSTANT)
    Q_PROPERTY(QColor track_header MEMBER track_header CONSTANT)
    Q_PROPERTY(QColor track_header_alt MEMBER track_header_alt CONSTANT)
    Q_PROPERTY(double layout_length_9 MEMBER layout_length_9 CONSTANT)
    Q_PROPERTY(double layout_length_10 MEMBER layout_length_10 CONSTANT)
    Q_PROPERTY(double layout_length_11 MEMBER layout_length_11 CONSTANT)

public:
    Palette() = default;

    // The label font of a type style: the UI family (or the mono one) at the
    // style's size, weight and slant.
    Q_INVOKABLE QFont font_for(const tarvine::desktop::ui_contract::TypeStyle* style, bool mono) const;

    QString font_family;
    QString mono_font_family;
    TypeStyle text_body_style;
    [[nodiscard]] TypeStyle* text_body() const { return const_cast<TypeStyle*>(&text_body_style); }
    TypeStyle text_caption_style;
    [[nodiscard]] TypeStyle* text_caption() const { return const_cast<TypeStyle*>(&text_caption_style); }
    TypeStyle text_title_style;
    [[nodiscard]] TypeStyle* text_title() const { return const_cast<TypeStyle*>(&text_title_style); }
    TypeStyle text_heading_style;
    [[nodiscard]] TypeStyle* text_heading() const { return const_cast<TypeStyle*>(&text_heading_style); }
    TypeStyle text_label_style;
    [[nodiscard]] TypeStyle* text_label() const { return const_cast<TypeStyle*>(&text_label_style); }
    TypeStyle text_small_style;
    [[nodiscard]] TypeStyle* text_small() const { return const_cast<TypeStyle*>(&text_small_style); }
    QColor accent_alt{};
    QColor accent_hover{};
    QColor on_accent{};
    QColor accent{};
    double radius_large{};
    double radius_medium{};
    double radius_none{};
    double radius_small{};
    double layout_length_1{};
    double layout_length_2{};
    double layout_length_3{};
    double layout_length_4{};
    double layout_length_5{};
    double header_height{};
    double padding_large{};
    double padding{};
    double spacing_none{};
    double spacing{};
    double padding_extra_large{};
    double spacing_small{};
    double spacing_extra_large{};
    double border_width{};
    double layout_length_6{};
    double layout_length_7{};
    double scrollbar_thickness{};
    QColor scrollbar_thumb{};
    QColor scrollbar_thumb_pressed{};
    QColor scrollbar_thumb_hover{};
    double scrollbar_inset{};
    double scrollbar_min_length{};
    double scrollbar_radius{};
    QColor scrollbar_track{};
    QColor toolbar_surface{};
    QColor toolbar_surface_alt{};
    QColor danger{};
    QColor transcript_surface{};
    QColor plan_surface{};
    QColor accent_muted{};
    QColor text_faint{};
    QColor plan_border{};
    QColor overlay_faint{};
    QColor overlay{};
    QColor accent_tint{};
    QColor card{};
    QColor card_hover{};
    double radius_panel{};
    QColor background{};
    QColor media_background{};
    QColor tile{};
    QColor text_muted{};
    QColor text{};
    QColor text_secondary{};
    QColor track_header{};
    QColor track_header_alt{};
    double layout_length_9{};
    double layout_length_10{};
    double layout_length_11{};
};

// 0 "default", 1 "ember", anything else "dark-blue". The palettes are built
// once; the reference stays valid for the program's life.
[[nodiscard]] const Palette& palette_for_index(int theme_index);

}  // namespace tarvine::desktop::ui_contract
