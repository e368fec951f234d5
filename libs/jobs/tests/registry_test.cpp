#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tarvine/jobs/registry.hpp"

using namespace std::chrono_literals;
using tarvine::jobs::JobRegistry;
using tarvine::jobs::JobState;

TEST(JobRegistry, EmptyRegistryKnowsNoJob) {
    auto registry = JobRegistry::create();
    EXPECT_FALSE(registry->get(1).has_value());
    EXPECT_TRUE(registry->list().empty());
    EXPECT_FALSE(registry->cancel(1));
}

TEST(JobRegistry, ListsNewestFirstAndHandsOutIndependentCopies) {
    auto registry = JobRegistry::create();
    const auto a = registry->register_job("proxy", true);
    const auto b = registry->register_job("export", true);
    const auto c = registry->register_job("peaks", false);
    EXPECT_EQ(a.id, 1U);
    registry->set_running(b.id);
    registry->set_detail(b.id, "frame 10 of 100");
    registry->set_progress(b.id, 0.1F);

    auto listed = registry->list();
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(listed[0].id, c.id);
    EXPECT_EQ(listed[1].id, b.id);
    EXPECT_EQ(listed[2].id, a.id);
    EXPECT_EQ(listed[1].label, "export");
    EXPECT_EQ(listed[1].state, JobState::Running);

    // The copy does not follow later updates.
    auto before = registry->get(b.id).value();
    registry->set_detail(b.id, "frame 90 of 100");
    registry->set_outputs(b.id, {{"path", "/tmp/out.mp4"}});
    EXPECT_EQ(before.detail, "frame 10 of 100");
    EXPECT_TRUE(before.outputs.empty());
    auto after = registry->get(b.id).value();
    EXPECT_EQ(after.detail, "frame 90 of 100");
    ASSERT_EQ(after.outputs.size(), 1U);
    EXPECT_EQ(after.outputs[0].second, "/tmp/out.mp4");
    EXPECT_EQ(after.progress, 0.1F);
}

TEST(JobRegistry, CancelIsAcceptedOnlyForUnfinishedJobsThatHonourIt) {
    struct Case {
        const char* name;
        bool accepts_cancel;
        std::optional<JobState> end;  // nothing: left queued or running
        bool run;
        bool accepted;
    };
    const Case cases[] = {
        {"queued", true, std::nullopt, false, true},
        {"running", true, std::nullopt, true, true},
        {"running, ignores its flag", false, std::nullopt, true, false},
        {"done", true, JobState::Done, true, false},
        {"failed", true, JobState::Failed, true, false},
        {"cancelled", true, JobState::Cancelled, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto registry = JobRegistry::create();
        const auto ticket = registry->register_job("job", c.accepts_cancel);
        if (c.run) registry->set_running(ticket.id);
        if (c.end) registry->finish(ticket.id, *c.end);

        EXPECT_EQ(registry->cancel(ticket.id), c.accepted);
        // A second request is answered the same way.
        EXPECT_EQ(registry->cancel(ticket.id), c.accepted);
        EXPECT_EQ(registry->get(ticket.id)->cancel_requested, c.accepted);
        EXPECT_EQ(ticket.cancel_requested(), c.accepted);
        EXPECT_FALSE(registry->cancel(ticket.id + 1));
    }
}

TEST(JobRegistry, PollingJobSeesACancelFromAnotherThread) {
    auto registry = JobRegistry::create();
    const auto ticket = registry->register_job("render", true);
    std::thread worker([registry, ticket] {
        registry->set_running(ticket.id);
        while (!ticket.cancel_requested()) std::this_thread::sleep_for(1ms);
        registry->finish(ticket.id, JobState::Cancelled);
    });
    while (registry->get(ticket.id)->state == JobState::Queued) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(registry->cancel(ticket.id));
    worker.join();

    const auto job = registry->get(ticket.id).value();
    EXPECT_EQ(job.state, JobState::Cancelled);
    EXPECT_TRUE(job.cancel_requested);
    EXPECT_TRUE(job.finished.has_value());
    EXPECT_FALSE(registry->cancel(ticket.id));
}

TEST(JobRegistry, FinishedJobsIgnoreFurtherReports) {
    auto registry = JobRegistry::create();
    const auto ticket = registry->register_job("import", true);
    ASSERT_TRUE(registry->finish(ticket.id, JobState::Done));
    EXPECT_FALSE(registry->finish(ticket.id, JobState::Failed));
    EXPECT_FALSE(registry->set_running(ticket.id));
    EXPECT_FALSE(registry->set_detail(ticket.id, "late"));
    // Only an end state finishes a job.
    const auto other = registry->register_job("import", true);
    EXPECT_FALSE(registry->finish(other.id, JobState::Running));

    const auto job = registry->get(ticket.id).value();
    EXPECT_EQ(job.state, JobState::Done);
    EXPECT_EQ(job.detail, "");
    EXPECT_EQ(tarvine::jobs::state_name(job.state), "done");
}

TEST(JobRegistry, OnlyTheNewestHundredFinishedJobsAreKept) {
    auto registry = JobRegistry::create();
    // The oldest job is still running: it outlives every pruning.
    const auto long_running = registry->register_job("long", true);
    registry->set_running(long_running.id);
    for (int i = 0; i < 105; ++i) {
        const auto ticket = registry->register_job("short", false);
        registry->finish(ticket.id, JobState::Done);
    }
    const auto listed = registry->list();
    ASSERT_EQ(listed.size(), 101U);
    EXPECT_EQ(listed.front().id, 106U);
    EXPECT_EQ(listed[99].id, 7U);
    EXPECT_EQ(listed.back().id, long_running.id);
    EXPECT_FALSE(registry->get(6).has_value());
    EXPECT_TRUE(registry->get(7).has_value());
    // Pruned ids are not handed out again.
    EXPECT_EQ(registry->register_job("next", true).id, 107U);
}

TEST(JobRegistry, ElapsedTimeRunsUntilTheJobFinishes) {
    using tarvine::jobs::Clock;
    tarvine::jobs::JobSnapshot job;
    job.started = Clock::time_point{} + 10s;
    EXPECT_EQ(job.elapsed_ms(job.started + 1500ms), 1500U);
    EXPECT_EQ(job.elapsed_ms(job.started - 1s), 0U);
    job.finished = job.started + 250ms;
    EXPECT_EQ(job.elapsed_ms(job.started + 1h), 250U);
}
