#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "preview_worker/clock.hpp"
#include "preview_worker/command.hpp"
#include "preview_worker/handle.hpp"
#include "preview_worker/links.hpp"
#include "preview_worker/worker_state.hpp"
#include "tarvine/engine/renderer.hpp"

namespace tarvine::desktop::preview_worker {

struct WorkerOptions {
    engine::RendererFactory renderer_factory;
    std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    std::size_t history_depth = 200;
    // Checked between commands: once requested the loop ends after the
    // command in hand, whoever still holds a handle. A stop only takes
    // effect when the worker wakes, so the stopper sends it a command.
    std::stop_token stop;
    // Shared with whoever must wait for a running export; the worker makes
    // its own when none is given.
    std::shared_ptr<ExportFlags> export_flags;
    // The export pipeline, run on the export thread; program start-up keeps
    // a copy of the thread to join at exit.
    export_::ExportRunner export_runner;
    std::shared_ptr<export_::ExportThread> export_thread = std::make_shared<export_::ExportThread>();
};

// What the worker reports once its engine stands: the untitled timeline.
struct Ready {
    std::int64_t duration_ticks = 0;
    core::Rational rate;
};

// The worker's loop, one turn at a time: the thread runs turns until the
// channel ends; tests step them on their own thread with a ManualClock.
class Worker {
public:
    // Creates the engine for an untitled project.
    static std::expected<Worker, std::string> create(core::Receiver<PreviewCommand> commands,
                                                     WorkerLinks links,
                                                     std::shared_ptr<FrameTarget> frame_target,
                                                     WorkerOptions options);

    [[nodiscard]] Ready ready() const;

    enum class Turn {
        Served,  // took a command or a deadline
        Idle,    // a ManualClock found nothing to do
        Ended,   // every handle is gone
    };
    Turn turn();

    WorkerState& state() { return *state_; }

private:
    Worker(core::Receiver<PreviewCommand> commands, std::unique_ptr<WorkerState> state)
        : commands_(std::move(commands)), state_(std::move(state)) {}

    void handle(PreviewCommand command);
    void frame_drain(command::FrameRequest first);
    void live_drain(PreviewCommand first);
    // A command met inside a drain.
    void dispatch_in_drain(PreviewCommand command);
    void after_turn();
    void autosave();

    core::Receiver<PreviewCommand> commands_;
    std::unique_ptr<WorkerState> state_;
    // Whether this turn ran a command that may change the project.
    bool touched_ = false;
};

// The thread's body: start, report ready, serve until the channel ends.
// Returns the reason when start-up fails.
std::expected<void, std::string> worker_loop(core::Receiver<PreviewCommand> commands,
                                             core::Sender<Ready> ready, WorkerLinks links,
                                             std::shared_ptr<FrameTarget> frame_target,
                                             WorkerOptions options);

struct Spawned {
    // Declared first so that it is destroyed last: the worker ends only once
    // the handle below is gone, and the thread joins on destruction.
    std::jthread thread;
    PreviewHandle handle;
    Ready ready;
};

// Starts "tarvine-preview" and waits until its engine stands.
std::expected<Spawned, std::string> spawn(WorkerLinks links, std::shared_ptr<FrameTarget> frame_target,
                                          WorkerOptions options);

}  // namespace tarvine::desktop::preview_worker
