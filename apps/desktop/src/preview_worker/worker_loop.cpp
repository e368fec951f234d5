#include "preview_worker/worker_loop.hpp"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "preview_worker/dispatch.hpp"
#include "preview_worker/handlers/session_project.hpp"
#include "preview_worker/handlers/timeline_ops.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/overrides.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/render.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/engine/action.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

using namespace std::chrono_literals;

constexpr auto kSettleDelay = 250ms;
constexpr auto kAutosaveDelay = 300ms;
// However often the project changes, it is saved this soon after it first
// turned dirty.
constexpr auto kAutosaveCap = 2s;
// A frame request this many frames past the playhead is the next step of
// playback, not a seek.
constexpr std::int64_t kMaxStep = 8;

constexpr std::size_t kFrameRequest = kind_of<command::FrameRequest>();
constexpr std::size_t kLiveOverride = kind_of<command::LiveOverride>();

bool is_live_kind(std::size_t k) {
    return k == kind_of<command::LookOverride>() || k == kind_of<command::StylesOverride>() ||
           k == kind_of<command::GeneratorOverride>() || k == kind_of<command::PreviewGeneratorGeometry>() ||
           k == kLiveOverride;
}

// Cache maintenance and frame requests leave the autosave alone.
bool counts_for_autosave(std::size_t k) {
    return k != kFrameRequest && k != kind_of<command::PreviewCacheStats>() &&
           k != kind_of<command::ClearPreviewCache>() &&
           k != kind_of<command::ProjectSnapshotForMaintenance>();
}

std::int64_t tick_of(const PreviewCommand& c) {
    return std::visit(
        []<class T>(const T& payload) -> std::int64_t {
            if constexpr (requires { payload.tick; }) {
                return payload.tick;
            } else {
                return 0;
            }
        },
        c);
}

void apply_live(WorkerState& s, PreviewCommand pending) {
    std::visit(overloaded{
                   [&](command::LookOverride& c) { overrides::look_override(s.engine, std::move(c)); },
                   [&](command::StylesOverride& c) { overrides::styles_override(s.engine, std::move(c)); },
                   [&](command::GeneratorOverride& c) {
                       overrides::generator_override(s.engine, std::move(c));
                   },
                   [&](command::LiveOverride& c) { overrides::transform_override(s.engine, std::move(c)); },
                   [&](command::PreviewGeneratorGeometry& c) {
                       (void)timeline_ops::preview_generator_geometry(s.engine, c.clip_id, c.width, c.height);
                   },
                   [](auto&) {},
               },
               pending);
}

std::string rate_text(core::Rational r) { return fmt::format("{}/{}", r.num, r.den); }

}  // namespace

std::expected<Worker, std::string> Worker::create(core::Receiver<PreviewCommand> commands,
                                                  WorkerLinks links,
                                                  std::shared_ptr<FrameTarget> frame_target,
                                                  WorkerOptions options) {
    auto engine = engine::Engine::new_untitled(options.history_depth, options.renderer_factory);
    if (!engine) return std::unexpected(engine.error().message());
    auto state = std::make_unique<WorkerState>(std::move(*engine), std::move(links),
                                               std::move(frame_target), std::move(options.clock));
    if (options.export_flags) state->export_flags = std::move(options.export_flags);
    state->exports = export_::ExportContext{std::move(options.export_runner), std::move(options.export_thread),
                                            state->clock};
    return Worker(std::move(commands), std::move(state));
}

Ready Worker::ready() const {
    const auto& timeline = state_->engine.project().timeline;
    return Ready{timeline.duration().value, timeline.frame_rate};
}

Worker::Turn Worker::turn() {
    WorkerState& s = *state_;
    if (s.render_pending && commands_.queued() == 0) {
        render::deliver_frame(s, s.playhead, false);
        s.render_pending = false;
        s.settle_deadline.reset();
    }

    std::optional<Instant> deadline = s.settle_deadline;
    if (s.autosave_deadline && (!deadline || *s.autosave_deadline < *deadline)) {
        deadline = s.autosave_deadline;
    }
    Wake wake = s.clock->wait(commands_, deadline);
    return std::visit(
        overloaded{
            [&](PreviewCommand& command) {
                handle(std::move(command));
                after_turn();
                return Turn::Served;
            },
            [&](wake::DeadlinePassed) {
                const Instant now = s.clock->now();
                if (s.settle_deadline && *s.settle_deadline <= now) {
                    s.settle_deadline.reset();
                    s.render_pending = false;
                    render::deliver_frame(s, s.playhead, false);
                } else if (s.autosave_deadline && *s.autosave_deadline <= now) {
                    s.autosave_deadline.reset();
                    autosave();
                }
                return Turn::Served;
            },
            [](wake::Disconnected) { return Turn::Ended; },
            [](wake::Idle) { return Turn::Idle; },
        },
        wake);
}

void Worker::handle(PreviewCommand command) {
    WorkerState& s = *state_;
    const std::size_t kind = command.index();
    if (counts_for_autosave(kind)) touched_ = true;

    if (auto* frame = std::get_if<command::FrameRequest>(&command)) {
        frame_drain(*frame);
        return;
    }
    if (auto* viewport = std::get_if<command::SetViewport>(&command)) {
        if (set_viewport(s.fit, viewport->width, viewport->height)) {
            render::deliver_frame(s, s.playhead, false);
            s.settle_deadline.reset();
            s.render_pending = false;
        }
        return;
    }
    if (is_live_kind(kind)) {
        live_drain(std::move(command));
        return;
    }
    if (auto* begin = std::get_if<command::BeginTransformGesture>(&command)) {
        s.playhead = begin->tick;
    }
    if (owes_frame(command)) s.render_pending = true;
    dispatch(s, std::move(command));
}

void Worker::dispatch_in_drain(PreviewCommand command) {
    if (counts_for_autosave(command.index())) touched_ = true;
    dispatch(*state_, std::move(command));
}

void Worker::frame_drain(command::FrameRequest first) {
    WorkerState& s = *state_;
    std::int64_t tick = first.tick;
    std::size_t superseded = 0;
    while (auto next = commands_.try_recv()) {
        if (auto* frame = std::get_if<command::FrameRequest>(&*next)) {
            tick = frame->tick;
            ++superseded;
        } else if (auto* live = std::get_if<command::LiveOverride>(&*next)) {
            overrides::transform_override(s.engine, std::move(*live));
        } else {
            dispatch_in_drain(std::move(*next));
        }
    }
    const std::int64_t delta = tick - s.playhead;
    const bool step = delta >= 1 && delta <= kMaxStep;
    // Playback that falls behind the clock supersedes requests too; a drain
    // that lands a few frames ahead keeps decoding forward instead of seeking.
    const bool scrubbing = (superseded > 0 || commands_.queued() > 0) && !step;
    render::deliver_frame(s, tick, scrubbing);
    if (scrubbing) {
        s.settle_deadline = s.clock->now() + kSettleDelay;
    } else {
        s.settle_deadline.reset();
        if (step && commands_.queued() == 0 && !overrides::any_active(s.engine)) {
            (void)render::render_current(s, tick + delta, false);
        }
    }
    s.playhead = tick;
    s.render_pending = false;
}

void Worker::live_drain(PreviewCommand first) {
    WorkerState& s = *state_;
    const std::size_t kind = first.index();
    PreviewCommand pending = std::move(first);
    bool applied = false;
    s.playhead = tick_of(pending);
    while (auto next = commands_.try_recv()) {
        if (auto* frame = std::get_if<command::FrameRequest>(&*next)) {
            s.playhead = frame->tick;
        } else if (next->index() == kind) {
            pending = std::move(*next);
            applied = false;
            s.playhead = tick_of(pending);
        } else if (auto* live = std::get_if<command::LiveOverride>(&*next)) {
            overrides::transform_override(s.engine, std::move(*live));
        } else {
            if (!applied) {
                apply_live(s, std::move(pending));
                applied = true;
            }
            dispatch_in_drain(std::move(*next));
        }
    }
    if (!applied) apply_live(s, std::move(pending));

    const bool transform = kind == kLiveOverride;
    // During a sprite gesture the UI moves the sprite itself.
    const bool render = !(transform && s.gesture_sprite);
    if (render) render::deliver_frame(s, s.playhead, false);
    if (transform || kind == kind_of<command::GeneratorOverride>() ||
        kind == kind_of<command::PreviewGeneratorGeometry>()) {
        s.settle_deadline.reset();
    }
    if (transform && render) s.render_pending = false;
}

void Worker::after_turn() {
    if (!touched_) return;
    touched_ = false;
    WorkerState& s = *state_;
    if (!s.engine.dirty()) {
        s.autosave_deadline.reset();
        s.dirty_since.reset();
        s.armed_revision.reset();
        return;
    }
    const Instant now = s.clock->now();
    if (!s.dirty_since) s.dirty_since = now;
    // Commands that change nothing (a long drag of live previews) must not
    // push the save back.
    if (s.armed_revision == s.engine.revision()) return;
    s.armed_revision = s.engine.revision();
    s.autosave_deadline = std::min(now + kAutosaveDelay, *s.dirty_since + kAutosaveCap);
}

void Worker::autosave() {
    WorkerState& s = *state_;
    s.dirty_since.reset();
    // An untitled project waits for the user to save it; a failed save has
    // reported itself and is tried again after the next change.
    if (!s.engine.binding()) return;
    (void)project::save_project(s.engine, std::nullopt, &s.links);
}

std::expected<void, std::string> worker_loop(core::Receiver<PreviewCommand> commands,
                                             core::Sender<Ready> ready, WorkerLinks links,
                                             std::shared_ptr<FrameTarget> frame_target,
                                             WorkerOptions options) {
    const std::stop_token stop = options.stop;
    auto worker = Worker::create(std::move(commands), std::move(links), std::move(frame_target),
                                 std::move(options));
    if (!worker) return std::unexpected(worker.error());
    const Ready facts = worker->ready();
    log_event(kWorkerLoopTarget, spdlog::level::debug, "preview worker ready (empty project)",
              {{"duration_ticks", std::to_string(facts.duration_ticks)}, {"tl_rate", rate_text(facts.rate)}});
    if (!ready.send(facts)) return std::unexpected(std::string(core::kSendDisconnected));
    publish::publish_projection(worker->state().engine, worker->state().links);
    while (!stop.stop_requested() && worker->turn() != Worker::Turn::Ended) {
    }
    return {};
}

std::expected<Spawned, std::string> spawn(WorkerLinks links, std::shared_ptr<FrameTarget> frame_target,
                                          WorkerOptions options) {
    auto [commands_tx, commands_rx] = core::unbounded_channel<PreviewCommand>();
    auto [ready_tx, ready_rx] = core::bounded_channel<Ready>(1);
    std::jthread thread;
    try {
        thread = std::jthread([commands = std::move(commands_rx), ready = std::move(ready_tx),
                               links = std::move(links), target = std::move(frame_target),
                               options = std::move(options)]() mutable {
            pthread_setname_np(pthread_self(), "tarvine-preview");
            auto ended = worker_loop(std::move(commands), std::move(ready), std::move(links),
                                     std::move(target), std::move(options));
            if (!ended) {
                log_event(kWorkerLoopTarget, spdlog::level::err,
                          fmt::format("preview worker exited: {}", ended.error()));
            }
        });
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
    auto facts = ready_rx.recv();
    if (!facts) {
        thread.join();
        return std::unexpected(std::string(core::message(facts.error())));
    }
    return Spawned{std::move(thread), PreviewHandle(std::move(commands_tx)), *facts};
}

}  // namespace tarvine::desktop::preview_worker
