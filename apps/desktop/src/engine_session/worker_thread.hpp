#pragma once

// A named worker thread that can be asked to stop and joined with a bounded
// wait. A plain std::thread aborts the process when destroyed joinable, and
// an unbounded join hangs shutdown on one stuck worker; this one never does
// either: a thread that does not end in time is logged and detached.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

namespace tarvine::desktop::engine_session {

class WorkerThread {
public:
    static constexpr std::chrono::milliseconds kDefaultStopWait{2000};

    WorkerThread() = default;
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Stops and joins with the default wait when still running.
    ~WorkerThread();

    // Starts `body` on a thread named `name` (the OS keeps 15 bytes of it;
    // the log shows it whole). The body checks its token between commands.
    // The error is the system's text when the thread cannot be created.
    static std::expected<WorkerThread, std::string> start(std::string name,
                                                          std::move_only_function<void(std::stop_token)> body);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool running() const { return thread_.joinable(); }
    [[nodiscard]] std::stop_source stop_source() const { return stop_; }

    // Requests a stop, calls `wake` (which should unblock the body's wait,
    // typically by sending it a message), then waits up to `wait` for the
    // body to return. Joins and answers true when it did; otherwise logs
    // WARN "worker did not stop in time" with the thread's name, detaches
    // it and answers false.
    bool stop_and_join(std::chrono::milliseconds wait, const std::function<void()>& wake = {});

private:
    struct Exit;
    std::string name_;
    std::stop_source stop_{std::nostopstate};
    std::shared_ptr<Exit> exit_;
    std::thread thread_;
};

// The name as the OS takes it: at most 15 bytes, cut at a character boundary.
[[nodiscard]] std::string os_thread_name(std::string_view name);

}  // namespace tarvine::desktop::engine_session
