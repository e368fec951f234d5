#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/engine_error.hpp"
#include "tarvine/engine/history.hpp"
#include "tarvine/engine/live_overrides.hpp"
#include "tarvine/engine/outcome.hpp"
#include "tarvine/engine/renderer.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {

// The one object through which a project is edited and previewed: it owns
// the project, its undo history, the renderer, the live overrides of
// uncommitted previews and the binding to the project's file.
//
// Two counters tell the owner what happened: `revision` grows by exactly one
// with every change of the project's content, `saved_revision` is the
// revision that was last saved, opened or replaced; the project is dirty
// when they differ. An engine is used by one thread only.
class Engine {
public:
    // An empty history of `history_depth` entries (0 counts as 1) and the
    // renderer made by `make_renderer`; fails when the renderer cannot be made.
    static std::expected<Engine, EngineError> create(std::size_t history_depth,
                                                     models::Project project,
                                                     const RendererFactory& make_renderer);
    // A project named "untitled" at 24 frames per second with no tracks.
    static std::expected<Engine, EngineError> new_untitled(std::size_t history_depth,
                                                           const RendererFactory& make_renderer);

    Engine(Engine&&) = default;
    Engine& operator=(Engine&&) = default;

    // Replaces the project with an untitled one holding one main video track.
    // Fails, changing nothing, only when no fresh project or track id is left.
    std::expected<void, EngineError> reset_to_new_project();
    // Moves another project in: the history, the binding, every live override
    // and every proxy binding go, and the new project counts as clean.
    void replace_project(models::Project project);
    // Sets the assistant's project rules; an equal text changes nothing.
    void set_project_attribute(std::string agent_rules);

    void set_look_override(std::optional<LookOverride> value) { look_override_ = std::move(value); }
    void set_styles_override(std::optional<StylesOverride> value) { styles_override_ = std::move(value); }
    void set_generator_override(std::optional<GeneratorOverride> value) {
        generator_override_ = std::move(value);
    }
    [[nodiscard]] const std::optional<LookOverride>& look_override() const { return look_override_; }
    [[nodiscard]] const std::optional<StylesOverride>& styles_override() const { return styles_override_; }
    [[nodiscard]] const std::optional<GeneratorOverride>& generator_override() const {
        return generator_override_;
    }

    // The renders below hand the renderer the current live overrides.
    std::expected<core::RgbaImage, EngineError> render_preview_frame(core::RationalTime at,
                                                                     std::uint32_t max_width,
                                                                     std::uint32_t max_height);
    std::expected<void, EngineError> render_cached_frame(core::RationalTime at,
                                                         std::uint32_t max_width,
                                                         std::uint32_t max_height, bool seek,
                                                         FrameSink& sink);
    std::expected<void, EngineError> render_idle_frame(core::RationalTime at, bool seek,
                                                       FrameSink& sink);
    // Without live overrides.
    std::expected<std::optional<GestureFrames>, EngineError> render_gesture_frames(
        core::RationalTime at, models::ClipId clip, std::uint32_t width, std::uint32_t height);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> render_clip_raster(
        const models::Generator& generator, std::int64_t local_tick);

    void bind_proxy(models::MediaId media, std::filesystem::path proxy);
    void unbind_proxy(models::MediaId media);

    // Runs one action and records how to take it back.
    std::expected<ApplyOutcome, EngineError> apply(Action action);

    void begin_history_group();
    void commit_history_group();
    void rollback_history_group();
    // True when a step was undone (redone). Both refuse while a history
    // group is open: an older entry would run underneath the group's edits.
    bool undo();
    bool redo();

    [[nodiscard]] const models::Project& project() const { return project_; }
    [[nodiscard]] const History& history() const { return history_; }
    [[nodiscard]] const std::optional<std::filesystem::path>& binding() const { return binding_; }
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    [[nodiscard]] std::uint64_t saved_revision() const { return saved_revision_; }
    [[nodiscard]] bool dirty() const { return revision_ != saved_revision_; }
    [[nodiscard]] Renderer& renderer() { return *renderer_; }

    // The live transform of the clip under an on-canvas transform gesture;
    // the owner writes it directly and clears it when the gesture ends.
    std::optional<TransformOverride> transform_override;

private:
    friend struct EngineTestAccess;  // lets tests record scripted entries

    Engine(std::size_t history_depth, models::Project project, RendererPtr renderer);

    [[nodiscard]] LiveOverrides live_overrides() const;
    EditContext context() { return EditContext{project_, binding_, history_}; }
    enum class HistoryStep { Undo, Redo };
    bool step_history(HistoryStep step);
    void clear_overrides();
    // After a step whose own rollback failed: the history no longer matches
    // the project, so it goes, and the change is counted.
    void discard_inconsistent_history(bool revision_already_raised);
    void after_outcome(const ApplyOutcome& outcome);

    RendererPtr renderer_;
    models::Project project_;
    History history_;
    std::optional<std::filesystem::path> binding_;
    std::optional<LookOverride> look_override_;
    std::optional<StylesOverride> styles_override_;
    std::optional<GeneratorOverride> generator_override_;
    std::uint64_t revision_ = 0;
    std::uint64_t saved_revision_ = 0;
};

// An empty project: the current schema, a fresh project id, empty metadata,
// an empty timeline at num/den and an empty media pool.
[[nodiscard]] std::expected<models::Project, models::ModelError> new_project(std::string name,
                                                                             std::int32_t num,
                                                                             std::int32_t den);

// What an applied outcome does to the engine beyond recording its entry.
struct OutcomeEffect {
    bool raise_revision = false;
    bool mark_saved = false;        // saved_revision := revision (after any raise)
    bool project_replaced = false;  // add a missing main track, clear caches, overrides, proxies
    bool ensure_main_track = false;
    std::optional<models::MediaId> invalidate_media;
};
[[nodiscard]] OutcomeEffect effect_of(const ApplyOutcome& outcome);

}  // namespace tarvine::engine
