#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvine::jobs {

enum class JobState : std::uint8_t { Queued = 0, Running = 1, Done = 2, Failed = 3, Cancelled = 4 };

// "queued", "running", "done", "failed", "cancelled": the words the assistant prints.
[[nodiscard]] std::string_view state_name(JobState state);
[[nodiscard]] bool is_finished(JobState state);

using Clock = std::chrono::steady_clock;
using JobOutputs = std::vector<std::pair<std::string, std::string>>;

// An independent copy of one job, readable without the registry's lock.
struct JobSnapshot {
    std::uint64_t id = 0;
    std::string label;
    std::string detail;
    JobOutputs outputs;
    std::optional<float> progress;
    Clock::time_point started;
    std::optional<Clock::time_point> finished;
    bool cancellable = true;
    bool cancel_requested = false;
    JobState state = JobState::Queued;

    // finished - started, or now - started while running; whole milliseconds,
    // saturating at both ends.
    [[nodiscard]] std::uint64_t elapsed_ms(Clock::time_point now = Clock::now()) const;
};

// What a producer keeps of the job it registered: its id and the flag it polls.
struct JobTicket {
    std::uint64_t id = 0;
    std::shared_ptr<std::atomic<bool>> cancel_flag;

    [[nodiscard]] bool cancel_requested() const {
        return cancel_flag->load(std::memory_order_acquire);
    }
};

// The process-wide list of background jobs. Created once and shared; the work
// itself runs elsewhere and only reports here. Every operation holds the lock
// just long enough to search and copy.
class JobRegistry {
public:
    // Finished jobs beyond the newest this many are forgotten.
    static constexpr std::size_t kKeptFinished = 100;

    [[nodiscard]] static std::shared_ptr<JobRegistry> create();

    JobRegistry() = default;
    JobRegistry(const JobRegistry&) = delete;
    JobRegistry& operator=(const JobRegistry&) = delete;

    // --- questions the assistant asks
    [[nodiscard]] std::optional<JobSnapshot> get(std::uint64_t id) const;
    // Newest (highest id) first.
    [[nodiscard]] std::vector<JobSnapshot> list() const;
    // True when a queued or running job that honours its flag was asked to stop.
    bool cancel(std::uint64_t id);

    // --- the producers' side. Updates to an unknown (pruned) or finished job
    // are ignored and answer false.
    [[nodiscard]] JobTicket register_job(std::string label, bool accepts_cancel);
    bool set_running(std::uint64_t id);
    bool set_progress(std::uint64_t id, std::optional<float> progress);
    bool set_detail(std::uint64_t id, std::string detail);
    bool set_outputs(std::uint64_t id, JobOutputs outputs);
    // Turned false when the job begins committing its result.
    bool set_cancellable(std::uint64_t id, bool cancellable);
    // Ends the job as done, failed or cancelled (any other state is refused).
    bool finish(std::uint64_t id, JobState state);

private:
    struct Job {
        JobSnapshot record;
        std::shared_ptr<std::atomic<bool>> cancel_flag;
        bool accepts_cancel = false;
    };

    Job* find(std::uint64_t id);
    const Job* find(std::uint64_t id) const;
    Job* find_unfinished(std::uint64_t id);
    void prune();

    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::vector<Job> jobs_;  // ascending id order: ids only grow, so appending keeps it
};

}  // namespace tarvine::jobs
