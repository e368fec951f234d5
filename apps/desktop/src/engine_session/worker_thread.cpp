#include "engine_session/worker_thread.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "engine_session/log.hpp"

namespace tarvine::desktop::engine_session {

struct WorkerThread::Exit {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;

    void mark() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
    }
};

std::string os_thread_name(std::string_view name) {
    constexpr std::size_t kMax = 15;
    if (name.size() <= kMax) return std::string(name);
    std::size_t cut = kMax;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
    if (this != &other) {
        if (running()) stop_and_join(kDefaultStopWait);
        name_ = std::move(other.name_);
        stop_ = std::move(other.stop_);
        exit_ = std::move(other.exit_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

WorkerThread::~WorkerThread() {
    if (running()) stop_and_join(kDefaultStopWait);
}

std::expected<WorkerThread, std::string> WorkerThread::start(std::string name,
                                                             std::move_only_function<void(std::stop_token)> body) {
    WorkerThread worker;
    worker.name_ = std::move(name);
    worker.stop_ = std::stop_source();
    worker.exit_ = std::make_shared<Exit>();
    try {
        worker.thread_ = std::thread([os_name = os_thread_name(worker.name_), token = worker.stop_.get_token(),
                                      exit = worker.exit_, body = std::move(body)]() mutable {
            pthread_setname_np(pthread_self(), os_name.c_str());
            struct MarkOnExit {
                Exit& exit;
                ~MarkOnExit() { exit.mark(); }
            } mark{*exit};
            body(token);
        });
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
    log_event(spdlog::level::debug, "worker thread started", {{"thread", worker.name_}});
    return worker;
}

bool WorkerThread::stop_and_join(std::chrono::milliseconds wait, const std::function<void()>& wake) {
    if (!running()) return true;
    stop_.request_stop();
    if (wake) wake();
    bool ended = false;
    {
        std::unique_lock lock(exit_->mutex);
        ended = exit_->ended.wait_for(lock, wait, [&] { return exit_->done; });
    }
    if (ended) {
        thread_.join();
        return true;
    }
    log_event(spdlog::level::warn, "worker did not stop in time", {{"thread", name_}});
    thread_.detach();
    return false;
}

}  // namespace tarvine::desktop::engine_session
