// Export jobs through a stepped worker, with a scripted pipeline and a thread
// starter that the test runs (or fails) itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "preview_worker/export_job.hpp"
#include "session_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class RecordingExportUi final : public ExportUi {
public:
    PostResult post_export_state(ExportState state) override {
        states.push_back(std::move(state));
        return {};
    }
    std::vector<ExportState> states;
};

// Holds the job instead of starting a thread, so the test decides when (and
// whether) it runs; or fails as a system without threads would.
struct Starter {
    std::vector<std::function<void()>> bodies;
    std::optional<std::string> fail;

    export_::ThreadStarter starter() {
        return [this](std::function<void()> body) -> std::expected<std::thread, std::string> {
            if (fail) return std::unexpected(*fail);
            bodies.push_back(std::move(body));
            return std::thread{};
        };
    }
    void run_all() {
        auto pending = std::exchange(bodies, {});
        for (auto& b : pending) b();
    }
};

// A pipeline that walks `total` frames the way the render pipeline calls
// its progress, `step` apart on the worker's manual clock, or fails as told.
struct ScriptedPipeline {
    std::uint64_t total = 300;
    std::chrono::milliseconds step = 40ms;
    std::optional<engine::RenderError> error;
    std::vector<models::Project> projects;
    std::vector<export_::ExportOutput> outputs;

    export_::ExportRunner runner(std::shared_ptr<ManualClock> clock) {
        return [this, clock](const models::Project& project, const fs::path&, const export_::ExportOutput& out,
                             const export_::Progress& progress) -> std::expected<std::uint64_t, engine::RenderError> {
            projects.push_back(project);
            outputs.push_back(out);
            if (error) return std::unexpected(*error);
            for (std::uint64_t v = 0; v < total; ++v) {
                if (!progress(v, total)) {
                    return std::unexpected(engine::RenderError{engine::RenderError::ExportCancelled{}});
                }
                clock->advance(step);
            }
            (void)progress(total, total);
            return total;
        };
    }
};

class ExportJobs : public ::testing::Test {
protected:
    void SetUp() override {
        w.w.state().links.export_ui = ui;
        w.w.state().exports = export_::ExportContext{pipeline.runner(w.w.clock),
                                                     std::make_shared<export_::ExportThread>(starter.starter()),
                                                     w.w.clock};
    }
    void TearDown() override { starter.run_all(); }

    void export_to(fs::path destination, std::optional<std::uint32_t> height = std::nullopt) {
        w.w.send(command::Export{ExportSettings{std::move(destination), height, std::nullopt}});
        w.w.run();
    }
    bool running() { return w.w.state().export_flags->running.load(); }

    LogCapture logs;
    SessionWorker w;
    std::shared_ptr<RecordingExportUi> ui = std::make_shared<RecordingExportUi>();
    Starter starter;
    ScriptedPipeline pipeline;
    fs::path out = w.dir.path / "out.mp4";
};

}  // namespace

TEST(ExportOutput, SizeAndRateOverrides) {
    const core::Rational ntsc{30000, 1001};
    struct Case {
        std::pair<std::uint32_t, std::uint32_t> canvas;
        std::optional<std::uint32_t> height;
        std::optional<std::int32_t> fps;
        export_::ExportOutput want;
    };
    const Case cases[] = {
        {{1920, 1080}, 720, std::nullopt, {1280, 720, ntsc}},
        {{1080, 1920}, 720, std::nullopt, {404, 720, ntsc}},  // 405 made even
        {{1920, 1080}, 0, std::nullopt, {1920, 1080, ntsc}},
        {{1920, 1080}, std::nullopt, std::nullopt, {1920, 1080, ntsc}},
        {{1920, 1080}, std::nullopt, 0, {1920, 1080, ntsc}},
        {{1920, 1080}, std::nullopt, -5, {1920, 1080, ntsc}},
        {{1920, 1080}, std::nullopt, 25, {1920, 1080, {25, 1}}},
        {{1921, 1081}, std::nullopt, std::nullopt, {1920, 1080, ntsc}},
        {{1, 1000}, 500, std::nullopt, {2, 500, ntsc}},  // a computed width of 1
        {{1, 1}, std::nullopt, std::nullopt, {2, 2, ntsc}},
        {{1920, 0}, 720, std::nullopt, {1920, 2, ntsc}},  // no canvas height to scale by
    };
    for (const Case& c : cases) {
        const auto got = export_::output_for(c.canvas, ntsc, ExportSettings{"x.mp4", c.height, c.fps});
        EXPECT_EQ(got, c.want) << c.canvas.first << "x" << c.canvas.second << " h=" << c.height.value_or(99)
                               << " fps=" << c.fps.value_or(99);
    }
}

TEST_F(ExportJobs, AcceptedThrottledProgressAndTheFinishedState) {
    export_to(out);
    ASSERT_EQ(ui->states.size(), 1u);
    const ExportState& accepted = ui->states[0];
    EXPECT_TRUE(accepted.running);
    EXPECT_EQ(accepted.frames_done, 0u);
    EXPECT_EQ(accepted.frames_total, 0u);
    EXPECT_FALSE(accepted.succeeded || accepted.failed);
    EXPECT_TRUE(running());
    ASSERT_EQ(pipeline.outputs.size(), 0u);  // the thread has not run yet

    starter.run_all();
    EXPECT_FALSE(running());
    ASSERT_EQ(pipeline.outputs.size(), 1u);
    EXPECT_EQ(pipeline.outputs[0], (export_::ExportOutput{1920, 1080, {24, 1}}));

    // Frames 40 ms apart: the first, then one every third frame (120 ms),
    // and the last always.
    std::vector<std::uint64_t> posted;
    for (std::size_t i = 1; i + 1 < ui->states.size(); ++i) {
        EXPECT_TRUE(ui->states[i].running);
        EXPECT_EQ(ui->states[i].frames_total, 300u);
        posted.push_back(ui->states[i].frames_done);
    }
    std::vector<std::uint64_t> want;
    for (std::uint64_t v = 0; v < 300; v += 3) want.push_back(v);
    want.push_back(300);
    EXPECT_EQ(posted, want);

    const ExportState& done = ui->states.back();
    EXPECT_EQ(done.message, "Saved 1920\u00d71080, 300 frames to " + out.string());
    EXPECT_EQ(done.frames_done, 300u);
    EXPECT_EQ(done.frames_total, 300u);
    EXPECT_EQ(done.progress, 1.0f);
    EXPECT_TRUE(done.succeeded);
    EXPECT_FALSE(done.running || done.failed);
    ASSERT_EQ(logs.find("export job started").size(), 1u);
    EXPECT_EQ(logs.find("export job started")[0].fields.at("size"), "1920x1080");
    ASSERT_EQ(logs.find("export job finished").size(), 1u);
    EXPECT_EQ(logs.find("export job finished")[0].fields.at("frames"), "300");
    EXPECT_EQ(logs.find("export job finished")[0].target, "tarvine_desktop::preview_worker::export");
}

TEST_F(ExportJobs, ASecondExportWhileOneRunsIsRefusedAndTheSnapshotIgnoresLaterEdits) {
    export_to(out, 720);
    const std::size_t tracks = w.w.engine().project().timeline.order.size();
    ASSERT_TRUE(w.w.engine().apply(engine::action::AddTrack{models::TrackKind::Audio, "A1", false, std::nullopt}));

    export_to(w.dir.path / "other.mp4");
    ASSERT_EQ(logs.find("export refused: a job is already running").size(), 1u);
    EXPECT_EQ(logs.find("export refused: a job is already running")[0].level, spdlog::level::warn);
    EXPECT_EQ(ui->states.size(), 1u);  // only the first job's acceptance

    starter.run_all();
    ASSERT_EQ(pipeline.projects.size(), 1u);
    EXPECT_EQ(pipeline.projects[0].timeline.order.size(), tracks);
    EXPECT_EQ(pipeline.outputs[0].height, 720u);
    EXPECT_TRUE(ui->states.back().succeeded);
    EXPECT_EQ(ui->states.back().message, "Saved 1280\u00d7720, 300 frames to " + out.string());

    // Over: the next one is accepted.
    export_to(out);
    EXPECT_TRUE(running());
}

TEST_F(ExportJobs, CancelDuringAJobAndWithNothingRunning) {
    export_to(out);
    w.w.send(command::CancelExport{});
    w.w.run();
    starter.run_all();
    EXPECT_EQ(logs.find("export job cancelled").size(), 1u);
    const ExportState& end = ui->states.back();
    EXPECT_EQ(end.message, "Export cancelled");
    EXPECT_TRUE(end.failed);
    EXPECT_FALSE(end.running || end.succeeded);
    EXPECT_EQ(end.frames_done, 0u);
    EXPECT_EQ(end.frames_total, 0u);
    EXPECT_FALSE(running());

    // With nothing running the request only sets the flag; the next export
    // clears it and runs to the end.
    ui->states.clear();
    w.w.send(command::CancelExport{});
    w.w.run();
    EXPECT_EQ(logs.find("export cancel requested").size(), 2u);
    EXPECT_TRUE(ui->states.empty());
    export_to(out);
    starter.run_all();
    EXPECT_TRUE(ui->states.back().succeeded);
    EXPECT_EQ(logs.find("export job cancelled").size(), 1u);
}

TEST_F(ExportJobs, FailuresToStartAndOfThePipeline) {
    starter.fail = "Resource temporarily unavailable";
    export_to(out);
    ASSERT_EQ(logs.find("failed to spawn export thread: Resource temporarily unavailable").size(), 1u);
    EXPECT_EQ(ui->states.back().message, "Export failed to start: Resource temporarily unavailable");
    EXPECT_TRUE(ui->states.back().failed);
    EXPECT_FALSE(running());

    starter.fail.reset();
    pipeline.error = engine::RenderError{engine::RenderError::Compositor{"no GPU adapter available: none"}};
    export_to(out);
    starter.run_all();
    const auto failed = logs.find("export job failed: compositor error: no GPU adapter available: none");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, spdlog::level::err);
    EXPECT_EQ(failed[0].fields.at("path"), out.string());
    EXPECT_EQ(ui->states.back().message, "Export failed: compositor error: no GPU adapter available: none");
    EXPECT_TRUE(ui->states.back().failed);
    EXPECT_EQ(ui->states.back().frames_total, 0u);
    EXPECT_FALSE(running());
}

TEST_F(ExportJobs, TheOpenProjectsOwnFileIsNeverAnExportDestination) {
    const fs::path project = w.dir.path / "mine.tarvine";
    w.w.send(command::SaveProject{project});
    w.w.run();
    ASSERT_TRUE(w.w.engine().binding());
    const std::string saved = [&] {
        std::ifstream in(project);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const fs::path link = w.dir.path / "link.mp4";
    fs::create_symlink(project, link);

    for (const fs::path& destination : {project, link}) {
        ui->states.clear();
        export_to(destination);
        ASSERT_EQ(ui->states.size(), 1u) << destination;
        EXPECT_EQ(ui->states[0].message, "Export failed: the destination is the project file");
        EXPECT_TRUE(ui->states[0].failed);
        EXPECT_FALSE(running());
        EXPECT_TRUE(starter.bodies.empty());
    }
    const auto refused = logs.find("export refused: the destination is the project file");
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].fields.at("path"), link.string());
    std::ifstream in(project);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);
}
