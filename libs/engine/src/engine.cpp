#include "tarvine/engine/engine.hpp"

#include <utility>

#include "tarvine/core/overloaded.hpp"
#include "tarvine/engine/dispatch.hpp"
#include "tarvine/engine/log.hpp"

namespace tarvine::engine {
namespace {

// A Video track named "Main", enabled, with nothing on it; pushing it onto
// a timeline without a main track makes it the main track.
std::expected<models::Track, models::ModelError> main_track() {
    auto id = models::TrackId::next();
    if (!id) {
        return std::unexpected(models::ModelError(id.error()));
    }
    return models::Track::make(*id, models::TrackKind::Video, "Main");
}

}  // namespace

std::expected<models::Project, models::ModelError> new_project(std::string name, std::int32_t num,
                                                               std::int32_t den) {
    return models::Project::make(std::move(name), core::Rational{num, den});
}

Engine::Engine(std::size_t history_depth, models::Project project, RendererPtr renderer)
    : renderer_(std::move(renderer)), project_(std::move(project)), history_(history_depth) {}

std::expected<Engine, EngineError> Engine::create(std::size_t history_depth,
                                                  models::Project project,
                                                  const RendererFactory& make_renderer) {
    auto renderer = make_renderer();
    if (!renderer) {
        return std::unexpected(EngineError(std::move(renderer.error())));
    }
    return Engine(history_depth, std::move(project), std::move(*renderer));
}

std::expected<Engine, EngineError> Engine::new_untitled(std::size_t history_depth,
                                                        const RendererFactory& make_renderer) {
    auto project = new_project("untitled", 24, 1);
    if (!project) {
        return std::unexpected(EngineError(std::move(project.error())));
    }
    return create(history_depth, std::move(*project), make_renderer);
}

std::expected<void, EngineError> Engine::reset_to_new_project() {
    auto project = new_project("untitled", 24, 1);
    if (!project) {
        return std::unexpected(EngineError(std::move(project.error())));
    }
    auto track = main_track();
    if (!track) {
        return std::unexpected(EngineError(std::move(track.error())));
    }
    // A fresh id on an empty timeline: the push cannot be refused.
    (void)project->timeline.push_track(std::move(*track));
    replace_project(std::move(*project));
    return {};
}

void Engine::clear_overrides() {
    transform_override.reset();
    generator_override_.reset();
    look_override_.reset();
    styles_override_.reset();
}

void Engine::replace_project(models::Project project) {
    project_ = std::move(project);
    history_.clear();
    binding_.reset();
    // Overrides and proxies name clips and media by small ids that the new
    // project may well reuse for something else.
    clear_overrides();
    renderer_->clear_proxies();
    renderer_->clear_media_caches();
    ++revision_;
    saved_revision_ = revision_;
}

void Engine::set_project_attribute(std::string agent_rules) {
    if (project_.metadata.agent_rules == agent_rules) {
        return;
    }
    project_.metadata.agent_rules = std::move(agent_rules);
    ++revision_;
}

LiveOverrides Engine::live_overrides() const {
    LiveOverrides view;
    view.transform = transform_override;
    if (generator_override_) {
        view.generator_clip = generator_override_->clip;
        view.generator = &generator_override_->generator;
    }
    if (look_override_) {
        view.look_clip = look_override_->clip;
        view.look_filter = look_override_->filter ? &*look_override_->filter : nullptr;
        view.look_adjust = &look_override_->adjust;
    }
    if (styles_override_) {
        view.styles_clip = styles_override_->clip;
        view.styles = &styles_override_->styles;
    }
    return view;
}

std::expected<core::RgbaImage, EngineError> Engine::render_preview_frame(core::RationalTime at,
                                                                         std::uint32_t max_width,
                                                                         std::uint32_t max_height) {
    auto frame = renderer_->render_frame(project_, at, max_width, max_height, live_overrides());
    if (!frame) {
        return std::unexpected(EngineError(std::move(frame.error())));
    }
    return std::move(*frame);
}

std::expected<void, EngineError> Engine::render_cached_frame(core::RationalTime at,
                                                             std::uint32_t max_width,
                                                             std::uint32_t max_height, bool seek,
                                                             FrameSink& sink) {
    auto done = renderer_->render_cached_frame(project_, at, max_width, max_height,
                                               live_overrides(), seek, sink);
    if (!done) {
        return std::unexpected(EngineError(std::move(done.error())));
    }
    return {};
}

std::expected<void, EngineError> Engine::render_idle_frame(core::RationalTime at, bool seek,
                                                           FrameSink& sink) {
    auto done = renderer_->render_idle_frame(project_, at, live_overrides(), seek, sink);
    if (!done) {
        return std::unexpected(EngineError(std::move(done.error())));
    }
    return {};
}

std::expected<std::optional<GestureFrames>, EngineError> Engine::render_gesture_frames(
    core::RationalTime at, models::ClipId clip, std::uint32_t width, std::uint32_t height) {
    auto frames = renderer_->render_gesture_frames(project_, at, clip, width, height);
    if (!frames) {
        return std::unexpected(EngineError(std::move(frames.error())));
    }
    return std::move(*frames);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> Engine::render_clip_raster(
    const models::Generator& generator, std::int64_t local_tick) {
    const auto [width, height] = renderer_->canvas_size(project_);
    return renderer_->render_clip_raster(generator, width, height, local_tick);
}

void Engine::bind_proxy(models::MediaId media, std::filesystem::path proxy) {
    renderer_->bind_proxy(media, std::move(proxy));
}

void Engine::unbind_proxy(models::MediaId media) { renderer_->unbind_proxy(media); }

OutcomeEffect effect_of(const ApplyOutcome& outcome) {
    using namespace engine::outcome;
    return std::visit(
        overloaded{
            [](const Edited&) { return OutcomeEffect{.raise_revision = true}; },
            [](const Imported&) { return OutcomeEffect{.raise_revision = true}; },
            [](const RemovedMedia&) { return OutcomeEffect{.raise_revision = true}; },
            [](const Saved&) { return OutcomeEffect{.mark_saved = true}; },
            [](const Opened&) {
                return OutcomeEffect{.raise_revision = true,
                                     .mark_saved = true,
                                     .project_replaced = true,
                                     .ensure_main_track = true};
            },
            [](const Loaded&) {
                return OutcomeEffect{.raise_revision = true,
                                     .mark_saved = true,
                                     .project_replaced = true,
                                     .ensure_main_track = true};
            },
            [](const Relinked& r) {
                return OutcomeEffect{.raise_revision = true, .invalidate_media = r.media};
            },
            [](const Exported&) { return OutcomeEffect{}; },
            [](const SavedTemplate&) { return OutcomeEffect{}; },
            [](const AppliedTemplate&) {
                return OutcomeEffect{.raise_revision = true, .project_replaced = true};
            },
        },
        outcome);
}

void Engine::after_outcome(const ApplyOutcome& outcome) {
    const OutcomeEffect effect = effect_of(outcome);
    if (effect.ensure_main_track && !project_.timeline.main_track()) {
        auto track = main_track();
        if (track) {
            (void)project_.timeline.push_track(std::move(*track));
        } else {
            log::engine().error("cannot add the main track to the opened project: {}",
                                track.error().message());
        }
    }
    if (effect.project_replaced) {
        clear_overrides();
        renderer_->clear_proxies();
        renderer_->clear_media_caches();
    }
    if (effect.invalidate_media) {
        renderer_->invalidate_media(*effect.invalidate_media);
    }
    if (effect.raise_revision) {
        ++revision_;
    }
    if (effect.mark_saved) {
        saved_revision_ = revision_;
    }
}

void Engine::discard_inconsistent_history(bool revision_already_raised) {
    if (!history_.take_inconsistent()) {
        return;
    }
    history_.clear();
    if (!revision_already_raised) {
        ++revision_;
    }
}

std::expected<ApplyOutcome, EngineError> Engine::apply(Action action) {
    if (auto* e = std::get_if<action::Export>(&action)) {
        renderer_->set_use_proxies(false);
        auto frames = renderer_->export_project(project_, e->path);
        renderer_->set_use_proxies(true);
        if (!frames) {
            return std::unexpected(EngineError(std::move(frames.error())));
        }
        return outcome::Exported{*frames};
    }

    EditContext ctx = context();
    auto result = action::dispatch(std::move(action), ctx);
    if (!result) {
        // A handler whose own rollback failed has changed the project after
        // all; everything else leaves it untouched.
        discard_inconsistent_history(false);
        return std::unexpected(std::move(result.error()));
    }
    // An import that found its file in the pool already changed nothing, so
    // a clean project stays clean.
    const bool unchanged =
        std::holds_alternative<outcome::Imported>(result->outcome) && !result->undo;
    if (!unchanged) {
        after_outcome(result->outcome);
    }
    if (result->undo) {
        history_.record(std::move(result->undo));
    }
    discard_inconsistent_history(true);
    return std::move(result->outcome);
}

void Engine::begin_history_group() { history_.begin_group(); }

void Engine::commit_history_group() { history_.commit_group(); }

void Engine::rollback_history_group() {
    auto group = history_.take_group();
    if (!group || group->empty()) {
        return;
    }
    ++revision_;
    EditContext ctx = context();
    bool failed = false;
    while (!group->empty()) {
        UndoEntryPtr entry = std::move(group->back());
        group->pop_back();
        if (!run_entry(std::move(entry), ctx)) {
            log::engine().error("history group rollback failed; state may be partial");
            failed = true;
            break;
        }
    }
    // The project is now partly rolled back: no recorded entry can be
    // trusted to run against it.
    if (failed) {
        history_.mark_inconsistent();
    }
    discard_inconsistent_history(true);
}

bool Engine::undo() { return step_history(HistoryStep::Undo); }

bool Engine::redo() { return step_history(HistoryStep::Redo); }

bool Engine::step_history(HistoryStep step) {
    if (history_.group_open()) {
        return false;
    }
    const bool undoing = step == HistoryStep::Undo;
    UndoEntryPtr entry = undoing ? history_.pop_undo() : history_.pop_redo();
    if (!entry) {
        return false;
    }
    std::vector<models::MediaId> stale_media;
    EditContext ctx = context();
    ctx.stale_media = &stale_media;
    auto inverse = run_entry(std::move(entry), ctx);
    ++revision_;
    for (const models::MediaId media : stale_media) {
        renderer_->invalidate_media(media);
    }
    if (!inverse) {
        log::engine().error("{} failed ({}); clearing history to avoid corruption",
                            undoing ? "undo" : "redo", inverse.error().message());
        history_.clear();
        (void)history_.take_inconsistent();
        return false;
    }
    if (undoing) {
        history_.push_redo(std::move(*inverse));
    } else {
        history_.push_undo(std::move(*inverse));
    }
    discard_inconsistent_history(true);
    return true;
}

}  // namespace tarvine::engine
