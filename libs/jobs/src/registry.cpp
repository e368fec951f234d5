#include "tarvine/jobs/registry.hpp"

#include <algorithm>
#include <limits>

namespace tarvine::jobs {

std::string_view state_name(JobState state) {
    switch (state) {
        case JobState::Queued: return "queued";
        case JobState::Running: return "running";
        case JobState::Done: return "done";
        case JobState::Failed: return "failed";
        case JobState::Cancelled: return "cancelled";
    }
    return "unknown";
}

bool is_finished(JobState state) {
    return state == JobState::Done || state == JobState::Failed || state == JobState::Cancelled;
}

std::uint64_t JobSnapshot::elapsed_ms(Clock::time_point now) const {
    const auto end = finished.value_or(now);
    if (end <= started) return 0;
    // Subtract in the clock's own representation first: a ms cast of each
    // side could overflow where the difference does not.
    const auto span = end - started;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    return ms < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(ms);
}

std::shared_ptr<JobRegistry> JobRegistry::create() { return std::make_shared<JobRegistry>(); }

JobRegistry::Job* JobRegistry::find(std::uint64_t id) {
    auto it = std::lower_bound(jobs_.begin(), jobs_.end(), id,
                               [](const Job& job, std::uint64_t key) { return job.record.id < key; });
    return it != jobs_.end() && it->record.id == id ? &*it : nullptr;
}

const JobRegistry::Job* JobRegistry::find(std::uint64_t id) const {
    return const_cast<JobRegistry*>(this)->find(id);
}

JobRegistry::Job* JobRegistry::find_unfinished(std::uint64_t id) {
    Job* job = find(id);
    return job != nullptr && !is_finished(job->record.state) ? job : nullptr;
}

std::optional<JobSnapshot> JobRegistry::get(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    const Job* job = find(id);
    if (job == nullptr) return std::nullopt;
    return job->record;
}

std::vector<JobSnapshot> JobRegistry::list() const {
    std::lock_guard lock(mutex_);
    std::vector<JobSnapshot> out;
    out.reserve(jobs_.size());
    for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) out.push_back(it->record);
    return out;
}

bool JobRegistry::cancel(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr || !job->accepts_cancel) return false;
    job->cancel_flag->store(true, std::memory_order_release);
    job->record.cancel_requested = true;
    return true;
}

JobTicket JobRegistry::register_job(std::string label, bool accepts_cancel) {
    Job job;
    job.record.label = std::move(label);
    job.record.started = Clock::now();
    job.record.cancellable = accepts_cancel;
    job.cancel_flag = std::make_shared<std::atomic<bool>>(false);
    job.accepts_cancel = accepts_cancel;

    std::lock_guard lock(mutex_);
    job.record.id = next_id_++;
    JobTicket ticket{job.record.id, job.cancel_flag};
    jobs_.push_back(std::move(job));
    return ticket;
}

bool JobRegistry::set_running(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.state = JobState::Running;
    return true;
}

bool JobRegistry::set_progress(std::uint64_t id, std::optional<float> progress) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.progress = progress;
    return true;
}

bool JobRegistry::set_detail(std::uint64_t id, std::string detail) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.detail = std::move(detail);
    return true;
}

bool JobRegistry::set_outputs(std::uint64_t id, JobOutputs outputs) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.outputs = std::move(outputs);
    return true;
}

bool JobRegistry::set_cancellable(std::uint64_t id, bool cancellable) {
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.cancellable = cancellable;
    return true;
}

bool JobRegistry::finish(std::uint64_t id, JobState state) {
    if (!is_finished(state)) return false;
    std::lock_guard lock(mutex_);
    Job* job = find_unfinished(id);
    if (job == nullptr) return false;
    job->record.state = state;
    job->record.finished = Clock::now();
    prune();
    return true;
}

void JobRegistry::prune() {
    std::size_t finished = 0;
    for (const Job& job : jobs_) finished += is_finished(job.record.state) ? 1 : 0;
    if (finished <= kKeptFinished) return;
    // The oldest finished jobs go; unfinished ones stay whatever their age.
    std::size_t excess = finished - kKeptFinished;
    std::erase_if(jobs_, [&excess](const Job& job) {
        if (excess == 0 || !is_finished(job.record.state)) return false;
        --excess;
        return true;
    });
}

}  // namespace tarvine::jobs
