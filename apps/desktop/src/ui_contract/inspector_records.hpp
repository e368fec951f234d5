#pragma once

// The two records that many screens read: the published values of one
// timeline clip (InspectorClip) and the text style of a text clip as the
// text style controls see it (TextStyleParams). Both are plain values:
// copies share their strings and lists and copy everything else.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvine::desktop::ui_contract {

class TextStyleParams {
    Q_GADGET
    QML_VALUE_TYPE(textStyleParams)
    Q_PROPERTY(QString font_family MEMBER font_family)
    Q_PROPERTY(float size MEMBER size)
    Q_PROPERTY(float letter_spacing MEMBER letter_spacing)
    Q_PROPERTY(float line_spacing MEMBER line_spacing)
    Q_PROPERTY(float stroke_width MEMBER stroke_width)
    Q_PROPERTY(float background_padding MEMBER background_padding)
    Q_PROPERTY(float background_radius MEMBER background_radius)
    Q_PROPERTY(float shadow_offset_x MEMBER shadow_offset_x)
    Q_PROPERTY(float shadow_offset_y MEMBER shadow_offset_y)
    Q_PROPERTY(float shadow_blur MEMBER shadow_blur)
    Q_PROPERTY(qint32 text_case MEMBER text_case)
    Q_PROPERTY(qint32 align_h MEMBER align_h)
    Q_PROPERTY(qint32 align_v MEMBER align_v)
    Q_PROPERTY(QColor fill_color MEMBER fill_color)
    Q_PROPERTY(QColor stroke_color MEMBER stroke_color)
    Q_PROPERTY(QColor background_color MEMBER background_color)
    Q_PROPERTY(QColor shadow_color MEMBER shadow_color)
    Q_PROPERTY(bool bold MEMBER bold)
    Q_PROPERTY(bool italic MEMBER italic)
    Q_PROPERTY(bool underline MEMBER underline)
    Q_PROPERTY(bool wrap MEMBER wrap)
    Q_PROPERTY(bool stroke_enabled MEMBER stroke_enabled)
    Q_PROPERTY(bool background_enabled MEMBER background_enabled)
    Q_PROPERTY(bool shadow_enabled MEMBER shadow_enabled)

public:
    QString font_family;
    float size = 0;
    float letter_spacing = 0;
    float line_spacing = 0;
    float stroke_width = 0;
    float background_padding = 0;
    float background_radius = 0;
    float shadow_offset_x = 0;
    float shadow_offset_y = 0;
    float shadow_blur = 0;
    qint32 text_case = 0;
    qint32 align_h = 0;
    qint32 align_v = 0;
    // The default record's colours are all four channels 0.
    QColor fill_color = QColor(0, 0, 0, 0);
    QColor stroke_color = QColor(0, 0, 0, 0);
    QColor background_color = QColor(0, 0, 0, 0);
    QColor shadow_color = QColor(0, 0, 0, 0);
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    bool stroke_enabled = false;
    bool background_enabled = false;
    bool shadow_enabled = false;

    // Equal when the integers, the lengths as numbers (a NaN length is
    // unequal to everything, itself included, so storing such a record
    // always counts as a change), every colour channel, the flags and the
    // family's code units all match.
    bool operator==(const TextStyleParams& other) const;
};

// The published values of one timeline clip. No equality: storing one
// always notifies.
class InspectorClip {
    Q_GADGET
    QML_VALUE_TYPE(inspectorClip)
    Q_PROPERTY(QString clip_id MEMBER clip_id)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString blend_mode MEMBER blend_mode)
    Q_PROPERTY(QString blend_mode_label MEMBER blend_mode_label)
    Q_PROPERTY(qint32 start_tick MEMBER start_tick)
    Q_PROPERTY(qint32 duration_ticks MEMBER duration_ticks)
    Q_PROPERTY(bool has_audio MEMBER has_audio)
    Q_PROPERTY(bool audio_extracted MEMBER audio_extracted)
    Q_PROPERTY(float adjust_brightness MEMBER adjust_brightness)
    Q_PROPERTY(float adjust_contrast MEMBER adjust_contrast)
    Q_PROPERTY(float adjust_exposure MEMBER adjust_exposure)
    Q_PROPERTY(float adjust_highlights MEMBER adjust_highlights)
    Q_PROPERTY(float adjust_hue MEMBER adjust_hue)
    Q_PROPERTY(float adjust_saturation MEMBER adjust_saturation)
    Q_PROPERTY(float adjust_shadows MEMBER adjust_shadows)
    Q_PROPERTY(float adjust_sharpness MEMBER adjust_sharpness)
    Q_PROPERTY(float adjust_temperature MEMBER adjust_temperature)
    Q_PROPERTY(float adjust_tint MEMBER adjust_tint)
    Q_PROPERTY(float adjust_vignette MEMBER adjust_vignette)
    Q_PROPERTY(float crop_x MEMBER crop_x)
    Q_PROPERTY(float crop_y MEMBER crop_y)
    Q_PROPERTY(float crop_w MEMBER crop_w)
    Q_PROPERTY(float crop_h MEMBER crop_h)
    Q_PROPERTY(float source_aspect MEMBER source_aspect)
    Q_PROPERTY(QList<qint32> beat_frames MEMBER beat_frames)

public:
    QString clip_id;
    QString kind;
    QString blend_mode;
    QString blend_mode_label;
    qint32 start_tick = 0;
    qint32 duration_ticks = 0;
    bool has_audio = false;
    // Audio extraction is offered while has_audio is set and this is clear.
    bool audio_extracted = false;
    float adjust_brightness = 0;
    float adjust_contrast = 0;
    float adjust_exposure = 0;
    float adjust_highlights = 0;
    float adjust_hue = 0;
    float adjust_saturation = 0;
    float adjust_shadows = 0;
    float adjust_sharpness = 0;
    float adjust_temperature = 0;
    float adjust_tint = 0;
    float adjust_vignette = 0;
    float crop_x = 0;
    float crop_y = 0;
    float crop_w = 0;
    float crop_h = 0;
    float source_aspect = 0;
    QList<qint32> beat_frames;
};

}  // namespace tarvine::desktop::ui_contract
