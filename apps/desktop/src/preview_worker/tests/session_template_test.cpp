#include <gtest/gtest.h>

#include <cstdlib>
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

// A template file made from a project named "Trip" with one track.
fs::path make_template(SessionWorker& s) {
    auto maker = engine::Engine::new_untitled(
        4, engine::fakes::RecordingRenderer::factory(std::make_shared<engine::fakes::RendererLog>()));
    EXPECT_TRUE(maker);
    EXPECT_TRUE(maker->reset_to_new_project());
    EXPECT_TRUE(maker->apply(engine::action::RenameProject{"Trip"}));
    const fs::path path = s.dir.path / "trip.tarvinet";
    auto saved = maker->apply(engine::action::SaveAsTemplate{models::TemplateMeta{"Trip"}, path});
    EXPECT_TRUE(saved) << saved.error().message();
    return path;
}

std::vector<LogCapture::Event> project_lines(const LogCapture& logs) {
    std::vector<LogCapture::Event> out;
    for (auto& e : logs.events()) {
        if (e.target == project::kProjectTarget) out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(Template, AppliedIntoAFreshDraftAsANewSession) {
    LogCapture logs;
    SessionWorker s;
    const fs::path tpl = make_template(s);
    auto [reply, answer] = core::reply_channel<SessionOutcome>();
    s.w.send(command::ApplyTemplateWithReply{tpl, {}, std::move(reply), {}});
    s.w.run();
    auto outcome = answer.try_recv();
    ASSERT_TRUE(outcome && *outcome) << (outcome && !*outcome ? outcome->error().log : "no reply");
    const OpenedProject& opened = **outcome;
    EXPECT_EQ(opened.name, "Trip");
    EXPECT_EQ(opened.missing_media, 0u);
    EXPECT_EQ(opened.path.filename(), "project.tarvine");
    EXPECT_EQ(fs::canonical(opened.path.parent_path().parent_path()), fs::canonical(s.drafts_root()));
    EXPECT_TRUE(fs::is_regular_file(opened.path));
    EXPECT_EQ(s.w.engine().binding(), opened.path);
    EXPECT_FALSE(s.w.engine().dirty());
    const auto line = logs.find("applied template");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("template"), tpl.string());
    EXPECT_EQ(s.got->epochs, 1);
    ASSERT_FALSE(s.got->projections.empty());
    EXPECT_TRUE(s.got->projections.back().has_file);
}

TEST(Template, AnUnreadableTemplateLeavesTheSessionAlone) {
    SessionWorker s;
    const fs::path bad = s.dir.path / "bad.tarvinet";
    std::ofstream(bad) << "garbage";
    s.w.send(command::ApplyTemplate{bad, {}});
    s.w.run();
    ASSERT_EQ(s.got->session_errors.size(), 1u);
    EXPECT_TRUE(s.got->session_errors[0].starts_with("Couldn't use the template: ")) << s.got->session_errors[0];
    EXPECT_EQ(s.got->epochs, 0);
    EXPECT_TRUE(s.got->projections.empty());
    EXPECT_EQ(s.w.engine().project().name, "untitled");
}

TEST(Template, WithoutADraftTheSessionIsShownUnboundAndTheUserIsTold) {
    for (const bool with_reply : {false, true}) {
        LogCapture logs;
        SessionWorker s;
        const fs::path tpl = make_template(s);
        // The data folder lies under a plain file: no drafts root can be made.
        std::ofstream(s.dir.path / "plain") << "x";
        ::setenv("XDG_DATA_HOME", (s.dir.path / "plain" / "data").c_str(), 1);

        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        if (with_reply) {
            s.w.send(command::ApplyTemplateWithReply{tpl, {}, std::move(reply), {}});
        } else {
            s.w.send(command::ApplyTemplate{tpl, {}});
        }
        s.w.run();
        const auto lines = project_lines(logs);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, "applied template");
        const std::string head = "apply template outcome uncertain/partially committed: " + tpl.string() +
                                 " replaced the in-memory session, but creating an app-owned draft failed: ";
        ASSERT_TRUE(lines[1].message.starts_with(head)) << lines[1].message;
        EXPECT_TRUE(lines[1].message.ends_with("; the current session is unbound and has not been persisted"));
        EXPECT_EQ(s.w.engine().project().name, "Trip");
        EXPECT_EQ(s.got->epochs, 1);
        ASSERT_EQ(s.got->projections.size(), 1u);
        EXPECT_FALSE(s.got->projections[0].has_file);
        if (with_reply) {
            auto outcome = answer.try_recv();
            ASSERT_TRUE(outcome && !*outcome);
            EXPECT_TRUE(outcome->error().uncertain);
            EXPECT_TRUE(s.got->session_errors.empty());
        } else {
            ASSERT_EQ(s.got->session_errors.size(), 1u);
            EXPECT_TRUE(s.got->session_errors[0].starts_with(
                "The template was applied but a project draft couldn't be created: "));
        }
    }
}

TEST(Template, ACancelledClaimAppliesNothing) {
    SessionWorker s;
    const fs::path tpl = make_template(s);
    auto [reply, answer] = core::reply_channel<SessionOutcome>();
    ClaimFlag flag;
    ASSERT_TRUE(flag.cancel());
    s.w.send(command::ApplyTemplateWithReply{tpl, {}, std::move(reply), flag});
    s.w.run();
    EXPECT_EQ(s.w.engine().project().name, "untitled");
    EXPECT_EQ(s.got->epochs, 0);
    EXPECT_EQ(answer.try_recv().error(), core::RecvError::Disconnected);
}
