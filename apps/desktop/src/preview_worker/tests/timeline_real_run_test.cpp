// Timeline edits through the worker's own thread and handle, on project
// files the test writes around MP4 files it encodes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "preview_worker/edit_helpers.hpp"
#include "real_run_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr core::Rational kRate{24, 1};

struct Written {
    models::MediaId media;
    models::ClipId video;
    models::ClipId audio;
};

// A project at `path` whose pool holds `files` (under the given ids when
// set), with a video clip of the first linked to the same stretch on an
// audio track, both [0, 12).
Written write_project(const fs::path& path, const std::vector<std::pair<std::optional<models::MediaId>, fs::path>>& files) {
    auto project = engine::new_project("p", kRate.num, kRate.den);
    EXPECT_TRUE(project);
    std::vector<models::MediaId> ids;
    for (const auto& [id, file] : files) {
        const models::MediaId use = id ? *id : *models::MediaId::next();
        project->add_media(models::MediaSource{use, file, 64, 48, kRate, {12, kRate}, true, false});
        ids.push_back(use);
    }
    auto e = engine::Engine::create(16, std::move(*project),
                                    engine::fakes::RecordingRenderer::factory(
                                        std::make_shared<engine::fakes::RendererLog>()));
    EXPECT_TRUE(e);
    const auto vt = *edit_helpers::ensure_track(*e, models::TrackKind::Video, 0);
    const auto at = *edit_helpers::ensure_track(*e, models::TrackKind::Audio, 0);
    const edit_helpers::MediaContent stretch{ids[0], {{0, kRate}, {12, kRate}}};
    const auto v = edit_helpers::add_clip(*e, vt, stretch, 0, 0);
    const auto a = edit_helpers::add_clip(*e, at, stretch, 0, 0);
    EXPECT_TRUE(v && a);
    EXPECT_FALSE(edit_helpers::apply_logged(*e, engine::action::LinkClips{{*v, *a}}));
    EXPECT_FALSE(edit_helpers::apply_logged(*e, engine::action::SaveProject{path}));
    return {ids[0], *v, *a};
}

class TimelineRealRun : public RealWorkerRun {
protected:
    SessionOutcome open(const fs::path& path) {
        auto [reply, answer] = core::reply_channel<SessionOutcome>();
        return ask<SessionOutcome>(command::OpenProjectWithReply{path, std::move(reply), {}}, answer);
    }
    std::vector<ProjectProjection> take() {
        std::lock_guard lock(got->mutex);
        return std::exchange(got->projections, {});
    }
    void send(PreviewCommand c) { ASSERT_TRUE(worker->handle.send(std::move(c))); }

};

// The clips of the project that start at `tick`.
std::vector<const models::Clip*> starting_at(const models::Project& p, std::int64_t tick) {
    std::vector<const models::Clip*> out;
    for (auto id : p.timeline.order) {
        for (const auto* c : p.timeline.track(id)->clips_sorted()) {
            if (c->timeline.start.value == tick) out.push_back(c);
        }
    }
    return out;
}

}  // namespace

TEST_F(TimelineRealRun, ASplitUndoneRedoneAndSavedReopensAsTwoLinkedTails) {
    const fs::path path = dir.path / "split.tarvine";
    const Written w = write_project(path, {{std::nullopt, files[0]}});
    ASSERT_TRUE(open(path)) << "the written project opens";
    (void)fence();
    (void)take();

    send(command::SplitClip{std::to_string(w.video.value), 5});
    send(command::Undo{});
    send(command::Redo{});
    ASSERT_TRUE(save());
    const auto seen = take();
    // Split, undo, redo, save: the history holds exactly the split.
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_TRUE(seen[0].can_undo);
    EXPECT_FALSE(seen[1].can_undo);
    EXPECT_TRUE(seen[1].can_redo);
    EXPECT_TRUE(seen[2].can_undo);
    EXPECT_FALSE(seen[2].can_redo);
    EXPECT_FALSE(seen[3].dirty);

    send(command::NewProject{});
    ASSERT_TRUE(open(path));
    const models::Project reopened = fence();
    const auto tails = starting_at(reopened, 5);
    ASSERT_EQ(tails.size(), 2U);
    ASSERT_TRUE(tails[0]->link);
    EXPECT_EQ(tails[0]->link, tails[1]->link);
    const auto heads = starting_at(reopened, 0);
    ASSERT_EQ(heads.size(), 2U);
    EXPECT_EQ(heads[0]->link, heads[1]->link);
    EXPECT_NE(heads[0]->link, tails[0]->link);
}

TEST_F(TimelineRealRun, AClipCopiedInOneProjectPastesTheSameFileInAnother) {
    const fs::path first = dir.path / "first.tarvine";
    const Written a = write_project(first, {{std::nullopt, files[0]}});
    ASSERT_TRUE(open(first));
    send(command::SetMainTrackMagnet{false});
    send(command::CopyClips{{std::to_string(a.video.value)}});

    // The copied media's id names the other file here; the copied file has
    // an id of its own.
    const fs::path second = dir.path / "second.tarvine";
    (void)write_project(second, {{a.media, files[1]}, {std::nullopt, files[0]}});
    ASSERT_TRUE(open(second));
    const models::Project before = fence();
    (void)take();
    send(command::Paste{20});
    const models::Project pasted = fence();
    const auto placed = starting_at(pasted, 20);
    ASSERT_EQ(placed.size(), 1U);
    const auto media = std::get<models::clip_source::Media>(placed[0]->content).media;
    ASSERT_NE(pasted.find_media(media), nullptr);
    EXPECT_EQ(pasted.find_media(media)->path, files[0]);
    EXPECT_NE(media, a.media);

    // A third project has only the other file: the paste fails whole.
    const fs::path third = dir.path / "third.tarvine";
    (void)write_project(third, {{a.media, files[1]}});
    ASSERT_TRUE(open(third));
    const models::Project untouched = fence();
    (void)take();
    send(command::Paste{20});
    EXPECT_EQ(fence(), untouched);
    EXPECT_EQ(take().size(), 1U) << "the rolled-back paste is still published";
    EXPECT_EQ(logs.find("paste failed: media of a copied clip is not in this project: " + files[0].string()).size(),
              1U);
    (void)before;
}
