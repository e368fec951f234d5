// The session and media commands through the worker's own thread and
// handle, on MP4 files the test encodes, probed by the real media probe.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "real_run_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class RealRun : public RealWorkerRun {
protected:
    // What the UI and the workers received so far, and a fresh start.
    struct Seen {
        std::vector<ProjectProjection> projections;
        std::vector<std::string> session_errors;
        int epochs = 0;
        std::vector<ThumbnailRequest> thumbnails;
        std::vector<FilmstripRequest> strips;
        std::vector<ProxyRequest> proxies;
    };
    Seen take() {
        std::lock_guard lock(got->mutex);
        Seen seen{std::exchange(got->projections, {}), std::exchange(got->session_errors, {}),
                  std::exchange(got->epochs, 0), std::exchange(got->thumbnails, {}),
                  std::exchange(got->strips, {}), std::exchange(got->proxies, {})};
        return seen;
    }

};

}  // namespace

TEST_F(RealRun, DropSaveReopenRelinkProxyTemplateAndARefusedSwitch) {
    const fs::path draft = dir.path / "data" / "Tarvine" / "projects" / "d1" / "project.tarvine";
    fs::create_directories(draft.parent_path());

    // Two files dropped on the empty main lane's row at tick 5.
    ASSERT_TRUE(worker->handle.send(command::NewProject{}));
    ASSERT_TRUE(worker->handle.send(command::SetMainTrackMagnet{false}));
    ASSERT_TRUE(worker->handle.send(command::DropOsFiles{files, 0, 5}));
    models::Project dropped = fence();
    auto seen = take();
    ASSERT_EQ(dropped.media.size(), 2u);
    const models::TrackId main = *dropped.timeline.main_track();
    std::vector<std::pair<std::int64_t, std::int64_t>> placed;
    for (const auto* c : dropped.timeline.track(main)->clips_sorted()) {
        placed.emplace_back(c->timeline.start.value, c->timeline.duration.value);
    }
    EXPECT_EQ(placed, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 12}, {17, 12}}));
    ASSERT_EQ(seen.thumbnails.size(), 2u);
    EXPECT_EQ(seen.thumbnails[0].kind, 0);
    EXPECT_EQ(seen.strips.size(), 2u);
    EXPECT_EQ(seen.proxies.size(), 2u);
    EXPECT_EQ(seen.proxies[0].width, 64u);
    ASSERT_FALSE(seen.projections.empty());
    EXPECT_TRUE(seen.projections.back().dirty);
    EXPECT_TRUE(seen.session_errors.empty());

    // Saved into the draft: bound and clean.
    EXPECT_EQ(save(draft), SaveOutcome(draft));
    seen = take();
    ASSERT_EQ(seen.projections.size(), 1u);
    EXPECT_TRUE(seen.projections[0].has_file);
    EXPECT_FALSE(seen.projections[0].dirty);

    // One file gone: the reopened project counts it and announces the other.
    const fs::path gone = dropped.find_media(dropped.media.begin()->first)->path;
    const fs::path kept_aside = dir.path / "aside" / gone.filename();
    fs::create_directories(kept_aside.parent_path());
    fs::rename(gone, kept_aside);
    {
        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        auto opened = ask<SessionOutcome>(command::OpenProjectWithReply{draft, std::move(reply), {}}, answer);
        ASSERT_TRUE(opened) << opened.error().log;
        EXPECT_EQ(opened->missing_media, 1u);
        EXPECT_EQ(opened->path, draft);
    }
    seen = take();
    EXPECT_EQ(seen.epochs, 1);
    ASSERT_EQ(seen.projections.size(), 1u);
    EXPECT_EQ(seen.projections[0].missing_media.size(), 1u);
    ASSERT_EQ(seen.thumbnails.size(), 1u);
    EXPECT_NE(seen.thumbnails[0].path, gone);

    // The folder that now holds it: nothing missing any more.
    ASSERT_TRUE(worker->handle.send(command::RelinkFolder{kept_aside.parent_path()}));
    models::Project relinked = fence();
    seen = take();
    EXPECT_TRUE(seen.session_errors.empty());
    ASSERT_FALSE(seen.projections.empty());
    EXPECT_TRUE(seen.projections.back().missing_media.empty());
    ASSERT_EQ(seen.thumbnails.size(), 1u);
    EXPECT_EQ(seen.thumbnails[0].path, fs::canonical(kept_aside));

    // A finished proxy for it is bound.
    const auto id = std::find_if(relinked.media.begin(), relinked.media.end(),
                                 [&](auto& m) { return m.second.path == fs::canonical(kept_aside); })
                        ->first;
    ASSERT_TRUE(worker->handle.send(
        command::ProxyReady{id.value, fs::canonical(kept_aside).string(), dir.path / "proxy.mp4"}));
    fence();
    seen = take();
    ASSERT_EQ(seen.strips.size(), 1u);
    EXPECT_EQ(std::get<strips::RegisterProxy>(seen.strips[0]).proxy_path, dir.path / "proxy.mp4");
    EXPECT_EQ(logs.find("preview proxy bound").size(), 1u);
    {
        auto [reply, answer] = core::reply_channel<CacheCounts>();
        auto counts = ask<CacheCounts>(command::PreviewCacheStats{std::move(reply), {}}, answer);
        EXPECT_LE(counts.entries, 1u) << "at most the frame rendered after the binding";
    }

    // A template becomes a new session in a draft of its own.
    const fs::path tpl = dir.path / "t.tarvinet";
    {
        auto maker = engine::Engine::new_untitled(4, engine::fakes::RecordingRenderer::factory(
                                                         std::make_shared<engine::fakes::RendererLog>()));
        ASSERT_TRUE(maker && maker->reset_to_new_project());
        ASSERT_TRUE(maker->apply(engine::action::SaveAsTemplate{models::TemplateMeta{"T"}, tpl}));
    }
    {
        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        auto applied = ask<SessionOutcome>(command::ApplyTemplateWithReply{tpl, {}, std::move(reply), {}}, answer);
        ASSERT_TRUE(applied) << applied.error().log;
        EXPECT_NE(applied->path, draft);
    }
    seen = take();
    EXPECT_EQ(seen.epochs, 1);
    ASSERT_FALSE(seen.projections.empty());
    EXPECT_TRUE(seen.projections.back().has_file);

    // Dirty, and its draft folder replaced by a plain file: the switch is refused.
    const auto bound = save(std::nullopt);
    ASSERT_TRUE(bound);
    ASSERT_TRUE(worker->handle.send(command::RenameProject{"Unsaved"}));
    fence();
    fs::remove_all(bound->parent_path());
    std::ofstream(bound->parent_path()) << "in the way";
    take();
    ASSERT_TRUE(worker->handle.send(command::OpenProject{draft}));
    models::Project still = fence();
    seen = take();
    EXPECT_EQ(still.name, "Unsaved");
    // An autosave of the rename may have failed first and said so.
    ASSERT_FALSE(seen.session_errors.empty());
    EXPECT_TRUE(seen.session_errors.back().starts_with("The current project couldn't be saved, so it stays open: "))
        << seen.session_errors.back();
    EXPECT_EQ(seen.epochs, 0);
}
