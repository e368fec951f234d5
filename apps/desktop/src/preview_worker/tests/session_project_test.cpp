#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "preview_worker/handlers/session_project.hpp"
#include "session_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
namespace fs = std::filesystem;

namespace {

template <class T>
T reply_of(core::ReplyReceiver<T>& answer) {
    auto got = answer.try_recv();
    if (!got) throw std::runtime_error("no reply");
    return std::move(*got);
}

// A bound, clean project holding two media files of the test's own.
struct SavedProject {
    explicit SavedProject(SessionWorker& s) {
        a = prober.add(s.dir.path / "media" / "a.mp4", kVideo);
        b = prober.add(s.dir.path / "media" / "b.png", kStill);
        file = s.dir.path / "saved" / "project.tarvine";
        fs::create_directories(file.parent_path());
        auto& e = s.w.engine();
        EXPECT_TRUE(e.apply(engine::action::ImportMedia{a}));
        EXPECT_TRUE(e.apply(engine::action::ImportMedia{b}));
        EXPECT_TRUE(e.apply(engine::action::RenameProject{"Holiday"}));
        EXPECT_TRUE(e.apply(engine::action::SaveProject{file}));
    }
    TableProber prober;
    fs::path a, b, file;
};

// What the session operations logged, without the frames rendered after.
std::vector<LogCapture::Event> project_lines(const LogCapture& logs) {
    std::vector<LogCapture::Event> out;
    for (auto& e : logs.events()) {
        if (e.target == project::kProjectTarget) out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(SessionSave, AnUntitledProjectHasNowhereToGo) {
    LogCapture logs;
    SessionWorker s;
    auto [reply, answer] = core::reply_channel<SaveOutcome>();
    s.w.send(command::SaveProject{});
    s.w.send(command::SaveProjectWithReply{std::nullopt, std::move(reply), {}});
    s.w.run();
    EXPECT_EQ(reply_of(answer), std::unexpected(std::string("save project failed: no current project path is bound")));
    EXPECT_TRUE(logs.find("save project failed: no current project path is bound").empty());
    EXPECT_EQ(logs.at_or_above(spdlog::level::warn), 0u);
    EXPECT_TRUE(s.got->projections.empty());
    EXPECT_TRUE(s.got->session_errors.empty());
}

TEST(SessionSave, SavingBindsCleansAndPublishesOrReportsTheEnginesRefusal) {
    LogCapture logs;
    SessionWorker s;
    const fs::path target = s.dir.path / "out" / "p.tarvine";
    fs::create_directories(target.parent_path());
    s.w.engine().apply(engine::action::RenameProject{"x"}).value();
    auto [reply, answer] = core::reply_channel<SaveOutcome>();
    s.w.send(command::SaveProjectWithReply{target, std::move(reply), {}});
    s.w.run();
    EXPECT_EQ(reply_of(answer), SaveOutcome(target));
    EXPECT_FALSE(s.w.engine().dirty());
    ASSERT_EQ(s.got->projections.size(), 1u);
    EXPECT_TRUE(s.got->projections[0].has_file);
    EXPECT_FALSE(s.got->projections[0].dirty);

    // A folder where the file should go: the engine refuses, the UI is told.
    const fs::path blocked = s.dir.path / "blocked";
    fs::create_directories(blocked);
    s.w.engine().apply(engine::action::RenameProject{"y"}).value();
    s.w.send(command::SaveProject{blocked});
    s.w.run();
    ASSERT_EQ(s.got->session_errors.size(), 1u);
    EXPECT_TRUE(s.got->session_errors[0].starts_with("Couldn't save the project to " + blocked.string() + ": "));
    const auto failed = project_lines(logs);
    ASSERT_FALSE(failed.empty());
    EXPECT_TRUE(failed.back().message.starts_with("save failed for " + blocked.string() + ": "));
    EXPECT_EQ(failed.back().level, spdlog::level::err);
    EXPECT_TRUE(s.w.engine().dirty());
    EXPECT_EQ(s.w.engine().binding(), target);
}

TEST(SessionOpen, AFileThatDoesNotParseLeavesThePreviousProjectOpen) {
    for (const bool with_reply : {false, true}) {
        LogCapture logs;
        SessionWorker s;
        SavedProject saved(s);
        const fs::path bad = s.dir.path / "bad.tarvine";
        std::ofstream(bad) << "{ not json";
        const auto revision = s.w.engine().revision();

        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        if (with_reply) {
            s.w.send(command::OpenProjectWithReply{bad, std::move(reply), {}});
        } else {
            s.w.send(command::OpenProject{bad});
        }
        s.w.run();

        const auto lines = project_lines(logs);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, spdlog::level::err);
        const std::string prefix = "open project failed for " + bad.string() + ": ";
        ASSERT_TRUE(lines[0].message.starts_with(prefix)) << lines[0].message;
        const std::string e = lines[0].message.substr(prefix.size());
        const std::string shown = "Couldn't open " + bad.string() + ": " + e;
        if (with_reply) {
            EXPECT_TRUE(s.got->session_errors.empty());
            EXPECT_EQ(reply_of(answer), SessionOutcome(std::unexpected(SessionFailure{lines[0].message, shown, false})));
        } else {
            EXPECT_EQ(s.got->session_errors, std::vector<std::string>{shown});
        }
        EXPECT_EQ(s.w.engine().project().name, "Holiday");
        EXPECT_EQ(s.w.engine().binding(), saved.file);
        EXPECT_EQ(s.w.engine().revision(), revision);
        EXPECT_EQ(s.got->epochs, 0);
        EXPECT_TRUE(s.got->projections.empty());
        EXPECT_TRUE(s.got->thumbnails.empty());
    }
}

TEST(SessionOpen, OpeningCountsMissingMediaAndAnnouncesOnlyWhatIsThere) {
    LogCapture logs;
    SessionWorker s;
    SavedProject saved(s);
    s.w.send(command::NewProject{});
    s.w.run();

    auto open = [&] {
        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        s.w.send(command::OpenProjectWithReply{saved.file, std::move(reply), {}});
        s.w.run();
        return reply_of(answer);
    };
    auto *got = s.got.get();
    got->thumbnails.clear();
    EXPECT_EQ(open(), SessionOutcome(OpenedProject{saved.file, "Holiday", 0}));
    std::vector<std::uint64_t> pool;
    for (const auto& [id, m] : s.w.engine().project().media) pool.push_back(id.value);
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(got->announced(), pool) << "every item, in id order";
    ASSERT_EQ(got->thumbnails.size(), 2u);
    const auto opened = logs.find("opened project");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fields.at("path"), saved.file.string());
    EXPECT_EQ(opened[0].fields.at("pool"), "2");

    fs::remove(saved.b);
    got->thumbnails.clear();
    EXPECT_EQ(open(), SessionOutcome(OpenedProject{saved.file, "Holiday", 1}));
    ASSERT_EQ(got->thumbnails.size(), 1u);
    EXPECT_EQ(got->thumbnails[0].path, fs::canonical(saved.a));
    EXPECT_EQ(got->projections.back().missing_media.size(), 1u);
    EXPECT_EQ(got->epochs, 3) << "the new project and two opens";
}

TEST(SessionNew, EveryNewProjectIsANewSession) {
    LogCapture logs;
    SessionWorker s;
    s.w.send(command::NewProject{});
    s.w.send(command::NewProject{});
    auto [reply, answer] = core::reply_channel<NewSessionOutcome>();
    s.w.send(command::NewProjectWithReply{std::move(reply), {}});
    s.w.run();
    EXPECT_EQ(logs.find("new session").size(), 3u);
    EXPECT_EQ(s.got->epochs, 3);
    EXPECT_EQ(reply_of(answer), NewSessionOutcome(NewSession{"untitled", std::nullopt, 0, true}));
    EXPECT_EQ(s.w.engine().project().timeline.order.size(), 1u);
    EXPECT_TRUE(s.got->session_errors.empty());
}

TEST(SessionSwitch, ADirtyProjectIsSavedBeforeAnotherReplacesIt) {
    SessionWorker s;
    SavedProject saved(s);
    // Bound and dirty: saved to its own file first.
    s.w.engine().apply(engine::action::RenameProject{"Edited"}).value();
    s.w.send(command::NewProject{});
    s.w.run();
    EXPECT_EQ(s.w.engine().project().name, "untitled");
    auto reread = engine::Engine::new_untitled(4, engine::fakes::RecordingRenderer::factory(
                                                      std::make_shared<engine::fakes::RendererLog>()));
    ASSERT_TRUE(reread);
    ASSERT_TRUE(reread->apply(engine::action::LoadProject{saved.file}));
    EXPECT_EQ(reread->project().name, "Edited");

    // Untitled and dirty: saved into a fresh draft first.
    s.w.engine().apply(engine::action::RenameProject{"Loose"}).value();
    s.w.send(command::OpenProject{saved.file});
    s.w.run();
    EXPECT_EQ(s.w.engine().binding(), saved.file);
    std::vector<fs::path> drafts;
    for (const auto& entry : fs::directory_iterator(s.drafts_root())) drafts.push_back(entry.path());
    ASSERT_EQ(drafts.size(), 1u);
    ASSERT_TRUE(reread->apply(engine::action::LoadProject{drafts[0] / "project.tarvine"}));
    EXPECT_EQ(reread->project().name, "Loose");
    EXPECT_TRUE(s.got->session_errors.empty());
}

TEST(SessionSwitch, AProjectThatCannotBeSavedStaysOpen) {
    for (const bool with_reply : {false, true}) {
        LogCapture logs;
        SessionWorker s;
        SavedProject saved(s);
        const fs::path other = s.dir.path / "other.tarvine";
        fs::copy_file(saved.file, other);
        s.w.engine().apply(engine::action::RenameProject{"Unsaved"}).value();
        // Its folder replaced by a plain file: no save can succeed, root or not.
        fs::remove_all(saved.file.parent_path());
        std::ofstream(saved.file.parent_path()) << "in the way";

        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        if (with_reply) {
            s.w.send(command::OpenProjectWithReply{other, std::move(reply), {}});
        } else {
            s.w.send(command::OpenProject{other});
        }
        s.w.run();

        const auto refused = project_lines(logs);
        ASSERT_FALSE(refused.empty());
        const std::string prefix = "project switch refused: the current project could not be saved: ";
        ASSERT_TRUE(refused.back().message.starts_with(prefix)) << refused.back().message;
        EXPECT_EQ(refused.back().level, spdlog::level::err);
        const std::string e = refused.back().message.substr(prefix.size());
        EXPECT_TRUE(e.starts_with("save failed for " + saved.file.string() + ": ")) << e;
        const std::string shown = "The current project couldn't be saved, so it stays open: " + e;
        if (with_reply) {
            EXPECT_EQ(reply_of(answer),
                      SessionOutcome(std::unexpected(SessionFailure{refused.back().message, shown, false})));
            EXPECT_TRUE(s.got->session_errors.empty());
        } else {
            EXPECT_EQ(s.got->session_errors, std::vector<std::string>{shown});
        }
        EXPECT_EQ(s.w.engine().project().name, "Unsaved");
        EXPECT_TRUE(s.w.engine().dirty());
        EXPECT_EQ(s.got->epochs, 0);
        EXPECT_TRUE(logs.find("opened project").empty());
    }
}

TEST(SessionClaims, ACancelledRequestRunsNothing) {
    SessionWorker s;
    SavedProject saved(s);
    auto [r1, a1] = core::reply_channel<SessionOutcome>();
    auto [r2, a2] = core::reply_channel<NewSessionOutcome>();
    ClaimFlag f1, f2;
    ASSERT_TRUE(f1.cancel());
    ASSERT_TRUE(f2.cancel());
    s.w.send(command::OpenProjectWithReply{s.dir.path / "elsewhere.tarvine", std::move(r1), f1});
    s.w.send(command::NewProjectWithReply{std::move(r2), f2});
    s.w.run();
    EXPECT_EQ(a1.try_recv().error(), core::RecvError::Disconnected);
    EXPECT_EQ(a2.try_recv().error(), core::RecvError::Disconnected);
    EXPECT_EQ(s.w.engine().project().name, "Holiday");
    EXPECT_EQ(s.got->epochs, 0);
}
