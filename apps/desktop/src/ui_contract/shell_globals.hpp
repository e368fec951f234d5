#pragma once

// Catalogue, assistant, settings-dialog, panel, window, theme and update
// globals.

#include "ui_contract/inspector_records.hpp"
#include "ui_contract/palette.hpp"
#include "ui_contract/records.hpp"
#include "ui_contract/ui_global.hpp"

namespace tarvine::desktop::ui_contract {

class AssistantGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(AssistantGlobal)
    TARVINE_PROPERTY(bool, ai_configured, true)
    TARVINE_PROPERTY(QString, settings_path)
    TARVINE_PROPERTY(bool, preview_before_apply, true)
    TARVINE_LIST(planned_edits)
    TARVINE_PROPERTY(QString, approval_title)
    TARVINE_PROPERTY(QString, approval_detail)
    TARVINE_LIST(transcript_items)
    TARVINE_PROPERTY(QStringList, chat_history_keys)
    TARVINE_PROPERTY(QStringList, chat_history_values)
    TARVINE_CALLBACK(void, discard_plan, (), ())
    TARVINE_CALLBACK(void, copy_message, (const QString& text), (text))
    TARVINE_CALLBACK(void, apply_plan, (), ())
    TARVINE_CALLBACK(void, open_chat, (const QString& chat_id), (chat_id))
    TARVINE_CALLBACK(void, undo_agent_plan, (), ())
    TARVINE_CALLBACK(void, new_chat, (), ())
    TARVINE_CALLBACK(void, approve_tool_run, (), ())
    TARVINE_CALLBACK(void, save_project_rules, (const QString& text), (text))
    TARVINE_CALLBACK(void, decline_tool_run, (), ())
    TARVINE_CALLBACK(void, submit_prompt, (const QString& prompt), (prompt))
    TARVINE_CALLBACK(void, stop_prompt, (), ())
};

class AiMediaGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(AiMediaGlobal)
    TARVINE_PROPERTY(QString, ai_media_message)
    TARVINE_LIST(ai_media_items)
    TARVINE_LIST(voice_over_items)
    TARVINE_PROPERTY(bool, ai_media_configured, false)
    TARVINE_PROPERTY(bool, ai_media_busy, false)
    TARVINE_PROPERTY(QString, ai_media_kind, "image")
    TARVINE_PROPERTY(QString, ai_media_prompt)
    TARVINE_PROPERTY(QString, ai_media_provider_note)
    TARVINE_PROPERTY(QString, voice_over_text)
    TARVINE_CALLBACK(void, generate_ai_media, (const QString& prompt, const QString& kind),
                     (prompt, kind))
    TARVINE_CALLBACK(void, refresh_ai_provider_status, (), ())
    TARVINE_CALLBACK(void, import_ai_media, (const QString& kind, int row), (kind, row))
};

class PanelsGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(PanelsGlobal)
    TARVINE_PROPERTY(bool, launch_visible, true)
    // The window draws its own controls unless the platform's title bar
    // is in use.
    TARVINE_PROPERTY(bool, window_controls_hidden, false)
    TARVINE_PROPERTY(bool, assistant_visible, true)
    TARVINE_PROPERTY(bool, inspector_visible, true)
    TARVINE_PROPERTY(bool, library_visible, true)
    TARVINE_PROPERTY(bool, timeline_visible, true)
    TARVINE_PROPERTY(bool, preview_maximized, false)
    TARVINE_PROPERTY(bool, settings_dialog_open, false)
    TARVINE_PROPERTY(bool, export_dialog_open, false)
    TARVINE_PROPERTY(bool, canvas_dialog_open, false)
    TARVINE_PROPERTY(bool, relink_dialog_open, false)
    TARVINE_PROPERTY(bool, confirm_delete_media_open, false)
    TARVINE_PROPERTY(bool, drop_overlay_visible, false)
    TARVINE_PROPERTY(int, drop_file_count, 0)
    TARVINE_PROPERTY(bool, drop_audio_only, false)
    TARVINE_PROPERTY(double, drop_x, -1.0)
    TARVINE_PROPERTY(double, drop_y, -1.0)
    TARVINE_PROPERTY(double, timeline_area_x, 0.0)
    TARVINE_PROPERTY(double, timeline_area_y, 0.0)
    TARVINE_PROPERTY(double, timeline_area_width, 0.0)
    TARVINE_PROPERTY(double, timeline_area_height, 0.0)
    TARVINE_PROPERTY(double, tracks_origin_x, 0.0)
    TARVINE_PROPERTY(double, tracks_origin_y, 0.0)
    TARVINE_PROPERTY(double, track_row_height, 0.0)
};

class ThemeGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(ThemeGlobal)
    TARVINE_PROPERTY(int, theme_index, 2)
    // Computed from theme_index, never stored: one notification recolours
    // every binding that reads it.
    Q_PROPERTY(tarvine::desktop::ui_contract::Palette* palette READ palette NOTIFY theme_indexChanged)

public:
    // The palettes are immutable; QML only needs a non-const pointer to read.
    [[nodiscard]] Palette* palette() const { return const_cast<Palette*>(&palette_for_index(theme_index())); }
};

class StockGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(StockGlobal)
    TARVINE_PROPERTY(QString, stock_state, "idle")
    TARVINE_PROPERTY(QString, stock_message)
    TARVINE_LIST(stock_items)
    TARVINE_PROPERTY(QString, stock_query)
    TARVINE_PROPERTY(QString, stock_kind, "video")
    TARVINE_PROPERTY(bool, stock_busy, false)
    TARVINE_PROPERTY(bool, stock_has_more, false)
    TARVINE_CALLBACK(void, import_stock_item, (int row), (row))
    TARVINE_CALLBACK(void, search_stock, (), ())
    TARVINE_CALLBACK(void, stock_next_page, (), ())
};

class EffectsGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(EffectsGlobal)
    TARVINE_LIST(effect_items)
    TARVINE_LIST(transition_items)
    TARVINE_LIST(effect_param_items)
};

class LibraryGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(LibraryGlobal)
    TARVINE_PROPERTY(QString, lut_catalog_state, "idle")
    TARVINE_PROPERTY(QString, lut_catalog_message)
    TARVINE_LIST(lut_items)
    TARVINE_LIST(font_families)
    TARVINE_CALLBACK(void, reload_lut_catalog, (), ())
    TARVINE_CALLBACK(void, set_clip_lut, (const QString& clip_id, const QString& lut, double intensity),
                     (clip_id, lut, intensity))
    TARVINE_CALLBACK(void, browse_clip_lut, (const QString& clip_id), (clip_id))
    TARVINE_CALLBACK(tarvine::desktop::ui_contract::InspectorClip, inspector_clip,
                     (const tarvine::desktop::ui_contract::ProjectView& view,
                      const QString& track_id, const QString& clip_id),
                     (view, track_id, clip_id))
    // End a live preview and show the frame at the playhead: the layer
    // styles', the text style section's and the shape size fields'.
    TARVINE_CALLBACK(void, clear_styles_override, (int frame), (frame))
    TARVINE_CALLBACK(void, clear_generator_override, (int frame), (frame))
    TARVINE_CALLBACK(void, clear_shape_override, (int frame), (frame))
};

class LottieGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(LottieGlobal)
    TARVINE_PROPERTY(QString, lottie_state, "idle")
    TARVINE_PROPERTY(QString, lottie_message)
    TARVINE_LIST(lottie_items)
    TARVINE_CALLBACK(void, reload_lottie_catalog, (), ())
};

class SettingsDialogGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(SettingsDialogGlobal)
    TARVINE_PROPERTY(QString, ai_source, "local")
    TARVINE_PROPERTY(QString, base_url)
    TARVINE_PROPERTY(QString, model)
    TARVINE_PROPERTY(QStringList, models)
    TARVINE_PROPERTY(QString, api_protocol, "chat_completions")
    TARVINE_PROPERTY(QString, reasoning_summary, "auto")
    TARVINE_PROPERTY(QString, api_key)
    TARVINE_PROPERTY(QString, api_key_env)
    TARVINE_PROPERTY(bool, connection_testing, false)
    TARVINE_PROPERTY(bool, connection_ok, false)
    TARVINE_PROPERTY(QString, connection_message)
    TARVINE_PROPERTY(QString, settings_path)
    TARVINE_PROPERTY(QString, save_status)
    TARVINE_LIST(cache_items)
    TARVINE_PROPERTY(QString, cache_status)
    TARVINE_PROPERTY(QString, cache_error)
    TARVINE_PROPERTY(bool, cache_busy, false)
    TARVINE_PROPERTY(QString, cache_busy_key)
    TARVINE_PROPERTY(QString, storage_root)
    TARVINE_PROPERTY(QString, download_quota_mib)
    TARVINE_CALLBACK(void, save_settings, (), ())
    TARVINE_CALLBACK(void, test_connection, (), ())
    TARVINE_CALLBACK(void, refresh_models, (), ())
    TARVINE_CALLBACK(void, refresh_cache_usage, (), ())
    TARVINE_CALLBACK(void, clear_cache, (const QString& cache_key), (cache_key))
    TARVINE_CALLBACK(void, reveal_cache, (const QString& cache_key), (cache_key))
    TARVINE_CALLBACK(void, move_cache, (const QString& cache_key), (cache_key))
    TARVINE_CALLBACK(void, reveal_settings_file, (), ())
};

class SfxGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(SfxGlobal)
    TARVINE_PROPERTY(QString, sfx_state, "idle")
    TARVINE_PROPERTY(QString, sfx_message)
    TARVINE_LIST(sfx_items)
    TARVINE_CALLBACK(void, reload_sfx_catalog, (), ())
    TARVINE_CALLBACK(void, import_sfx, (int row), (row))
};

class TemplatesGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TemplatesGlobal)
    TARVINE_PROPERTY(QString, templates_state, "idle")
    TARVINE_PROPERTY(QString, templates_message)
    TARVINE_LIST(template_items)
    TARVINE_PROPERTY(QString, template_category, "all")
    TARVINE_CALLBACK(void, load_templates, (const QString& category), (category))
    TARVINE_CALLBACK(void, use_template, (int index), (index))
};

class TextPresetsGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(TextPresetsGlobal)
    TARVINE_PROPERTY(QString, text_presets_state, "idle")
    TARVINE_PROPERTY(QString, text_presets_message)
    TARVINE_LIST(text_preset_items)
    TARVINE_CALLBACK(void, reload_text_presets, (), ())
};

class UpdatesGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(UpdatesGlobal)
    TARVINE_PROPERTY(bool, update_available, false)
    TARVINE_PROPERTY(QString, update_version)
    TARVINE_CALLBACK(void, open_update_download, (), ())
};

class WindowGlobal : public UiGlobal {
    Q_OBJECT
    TARVINE_GLOBAL(WindowGlobal)
    TARVINE_PROPERTY(bool, maximized, false)
    TARVINE_CALLBACK(void, start_window_drag, (), ())
    TARVINE_CALLBACK(void, minimize_window, (), ())
    TARVINE_CALLBACK(void, set_window_maximized, (bool maximized), (maximized))
    TARVINE_CALLBACK(void, toggle_window_maximized, (), ())
    TARVINE_CALLBACK(void, close_window, (), ())
    TARVINE_CALLBACK(void, refresh_projects, (), ())
};

}  // namespace tarvine::desktop::ui_contract
