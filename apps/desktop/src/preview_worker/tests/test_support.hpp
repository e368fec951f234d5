#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/common.h>

#include "preview_worker/worker_loop.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"

namespace tarvine::desktop::preview_worker::testing {

// The UI side of preview frames, recording what was posted; posts fail with
// `fail_with` when set.
class RecordingFrameTarget final : public FrameTarget {
public:
    PostResult show_frame(Frame frame) override;
    PostResult refresh_frame(core::RgbaImage frame, bool leave_sprite_mode) override;
    PostResult leave_sprite_mode() override;

    struct Post {
        enum Kind { Show, Refresh, LeaveSprite } kind;
        Frame frame;  // the shown frame; a refreshed one is copied in
        bool leave_sprite = false;
    };
    [[nodiscard]] std::vector<Post> posts() const;
    // Waits (bounded) until at least n posts arrived.
    bool wait_for(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void fail_with(std::optional<std::string> error);

private:
    PostResult record(Post post);

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Post> posts_;
    std::optional<std::string> fail_;
};

// Every event of the preview worker's module loggers, at every level.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Event {
        spdlog::level::level_enum level;
        std::string target;
        std::string message;                       // the text before the fields
        std::map<std::string, std::string> fields;  // key="value" pairs
    };
    [[nodiscard]] std::vector<Event> events() const;
    // The events whose message is exactly `message`.
    [[nodiscard]] std::vector<Event> find(std::string_view message) const;
    [[nodiscard]] std::size_t at_or_above(spdlog::level::level_enum level) const;

    class Sink;

private:
    std::shared_ptr<Sink> sink_;
};

// A worker stepped on the test's own thread with a ManualClock: commands
// queue up, run() serves them (and any passed deadline) until the worker
// would wait, advance() moves time.
class SteppedWorker {
public:
    // With the recording renderer, or the renderer `factory` makes.
    SteppedWorker();
    explicit SteppedWorker(engine::RendererFactory factory);

    void send(PreviewCommand command);
    // Turns until the worker would block; returns the number of turns.
    std::size_t run();
    void advance(std::chrono::milliseconds by) { clock->advance(by); }
    // Sends a ProjectSnapshot, serves the queue and returns the copy.
    models::Project fence();
    // Drops the producer side: the next turn ends the worker.
    void drop_handle() { handle.reset(); }

    WorkerState& state() { return worker->state(); }
    engine::Engine& engine() { return worker->state().engine; }
    // Ticks the renderer was asked to render, with whether it was to seek.
    struct Render {
        std::int64_t tick;
        bool seek;
        bool operator==(const Render&) const = default;
    };
    [[nodiscard]] std::vector<Render> renders() const;

    std::shared_ptr<engine::fakes::RendererLog> renderer = std::make_shared<engine::fakes::RendererLog>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingFrameTarget> target = std::make_shared<RecordingFrameTarget>();
    std::optional<PreviewHandle> handle;
    std::optional<Worker> worker;

private:
    void start(engine::RendererFactory factory);

    std::shared_ptr<std::vector<std::int64_t>> ticks_ = std::make_shared<std::vector<std::int64_t>>();
};

// A scoped temporary folder.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

}  // namespace tarvine::desktop::preview_worker::testing
