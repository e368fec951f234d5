#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/project_view.hpp"
#include "preview_worker/publish.hpp"
#include "test_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::SteppedWorker;
using desktop::preview_worker::testing::TempDir;
namespace ui = tarvine::desktop::ui_contract;

namespace {

// The UI side of publication, recording what was posted.
class RecordingTimeline final : public TimelineUi {
public:
    PostResult publish_projection(ProjectProjection p) override {
        if (fail) return std::unexpected(*fail);
        projections.push_back(std::move(p));
        return {};
    }
    PostResult post_session_error(std::string m) override {
        if (fail) return std::unexpected(*fail);
        errors.push_back(std::move(m));
        return {};
    }
    PostResult bump_session_epoch() override {
        if (fail) return std::unexpected(*fail);
        ++epochs;
        return {};
    }
    PostResult bump_keyframe_epoch() override { return {}; }

    std::vector<ProjectProjection> projections;
    std::vector<std::string> errors;
    int epochs = 0;
    std::optional<std::string> fail;
};

models::MediaSource media_item(std::uint64_t id, std::filesystem::path path) {
    models::MediaSource m;
    m.id = models::MediaId{id};
    m.path = std::move(path);
    m.width = 1920;
    m.height = 1080;
    m.frame_rate = {30, 1};
    m.duration = {300, {30, 1}};
    return m;
}

models::Track track(std::uint64_t id, models::TrackKind kind, std::string name) {
    return models::Track::make(models::TrackId{id}, kind, std::move(name));
}

}  // namespace

TEST(Publish, FileStemRule) {
    struct Case {
        const char* path;
        const char* stem;
    };
    const Case cases[] = {
        {"/d/project.tarvine", "project"}, {"/d/a.b.c", "a.b"}, {"/d/.hidden", ".hidden"},
        {"/d/..", ".."},                   {"/d/noext", "noext"}, {"/d/", ""},
        {"", ""},                          {"/d/bad\xff.x", "bad\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_stem_text(c.path), c.stem) << c.path;
}

TEST(Publish, TheProjectionCarriesTheBindingAndTheHistory) {
    TempDir dir;
    SteppedWorker w;
    auto unbound = publish::make_projection(w.engine());
    EXPECT_FALSE(unbound.has_file);
    EXPECT_EQ(unbound.file_stem, "");
    EXPECT_EQ(unbound.file_path, "");
    EXPECT_FALSE(unbound.can_undo);

    const auto path = dir.path / "draft" / "project.tarvine";
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(w.engine().apply(engine::action::SaveProject{path}));
    ASSERT_TRUE(edit_helpers::ensure_track(w.engine(), models::TrackKind::Video, 0));
    auto bound = publish::make_projection(w.engine());
    EXPECT_TRUE(bound.has_file);
    EXPECT_EQ(bound.file_stem, "project");
    EXPECT_EQ(bound.file_path, path.string());
    EXPECT_TRUE(bound.dirty);
    EXPECT_TRUE(bound.can_undo);

    ASSERT_TRUE(w.engine().undo());
    auto undone = publish::make_projection(w.engine());
    EXPECT_FALSE(undone.can_undo);
    EXPECT_TRUE(undone.can_redo);
}

TEST(Publish, MissingMediaFollowsTheDisk) {
    TempDir dir;
    const auto file = dir.path / "clip.mp4";
    std::ofstream(file) << "x";
    SteppedWorker w;
    auto project = w.engine().project();
    project.media.emplace(models::MediaId{3}, media_item(3, file));
    project.media.emplace(models::MediaId{4}, media_item(4, dir.path));  // a folder counts as present
    w.engine().replace_project(project);

    EXPECT_TRUE(publish::make_projection(w.engine()).missing_media.empty());
    std::filesystem::remove(file);
    auto gone = publish::make_projection(w.engine());
    EXPECT_EQ(gone.missing_media, (std::set<models::MediaId>{models::MediaId{3}}));
    EXPECT_TRUE(publish::build_project_view(gone).media[0].missing);
    std::ofstream(file) << "x";
    EXPECT_TRUE(publish::make_projection(w.engine()).missing_media.empty());
}

TEST(Publish, GeneratedClipsWithEmptyContentHaveNoSize) {
    for (bool empty : {false, true}) {
        SteppedWorker w;
        if (empty) w.renderer->canvas = {1, 1080};  // the recording renderer lays out half the canvas
        auto track_id = edit_helpers::ensure_track(w.engine(), models::TrackKind::Text, 0);
        ASSERT_TRUE(track_id);
        auto clip = edit_helpers::add_clip(w.engine(), *track_id,
                                           models::Generator(models::generator::Text{"Title", {}}), 24, 0);
        ASSERT_TRUE(clip) << clip.error();
        auto p = publish::make_projection(w.engine());
        if (empty) {
            EXPECT_TRUE(p.generator_sizes.empty());
        } else {
            ASSERT_EQ(p.generator_sizes.size(), 1u);
            EXPECT_EQ(p.generator_sizes.at(*clip), (NaturalSize{960, 540}));
        }
    }
}

TEST(Publish, TheMixerGetsItsOwnCopyAndTheUiIsToldWithOrWithoutOne) {
    for (bool with_mixer : {true, false}) {
        SteppedWorker w;
        auto timeline = std::make_shared<RecordingTimeline>();
        std::shared_ptr<const models::Project> mixed;
        WorkerLinks links;
        links.timeline = timeline;
        if (with_mixer) {
            links.mixer = [&](std::shared_ptr<const models::Project> p) -> PostResult {
                mixed = std::move(p);
                return {};
            };
        }
        w.engine().set_project_attribute("rules");
        publish::publish_projection(w.engine(), links);
        ASSERT_EQ(timeline->projections.size(), 1u);
        const models::Project& shown = timeline->projections[0].project;
        EXPECT_EQ(shown.metadata.agent_rules, "rules");
        if (with_mixer) {
            ASSERT_NE(mixed, nullptr);
            EXPECT_EQ(*mixed, shown);
            EXPECT_NE(mixed.get(), &shown);
            EXPECT_NE(&mixed->metadata.agent_rules, &shown.metadata.agent_rules);
        }
    }
}

TEST(Publish, FailedPostsAreLoggedAndTheWorkerGoesOn) {
    LogCapture logs;
    SteppedWorker w;
    auto timeline = std::make_shared<RecordingTimeline>();
    timeline->fail = "no event loop";
    WorkerLinks links;
    links.timeline = timeline;
    publish::publish_projection(w.engine(), links);
    publish::publish_session_error(links, "could not open");
    publish::bump_session_epoch(links);
    for (const char* message : {"failed to publish project projection to UI: no event loop",
                                "failed to publish session error: no event loop",
                                "failed to bump session epoch: no event loop"}) {
        const auto found = logs.find(message);
        ASSERT_EQ(found.size(), 1u) << message;
        EXPECT_EQ(found[0].level, spdlog::level::err);
        EXPECT_EQ(found[0].target, "tarvine_desktop::preview_worker::publish");
        EXPECT_TRUE(found[0].fields.empty());
    }
}

TEST(ProjectView, DurationTextAndFrames) {
    struct Case {
        core::RationalTime duration;
        core::Rational timeline;
        const char* text;
        std::int32_t frames;
    };
    const Case cases[] = {
        {{119, {2, 1}}, {30, 1}, "01:00", 1785},
        {{3723, {1, 1}}, {1, 1}, "1:02:03", 3723},
        {{247, {1, 1}}, {24, 1}, "04:07", 5928},
        {{500, {30000, 1001}}, {30, 1}, "00:17", 501},  // 500.5 rounds up, not down
        {{10, {0, 1}}, {30, 1}, "", 0},
        {{10, {30, 0}}, {30, 1}, "", 0},
        {{10, {30, 1}}, {0, 1}, "00:00", 0},
        {{-5, {1, 1}}, {1, 1}, "00:00", -5},
        {{5'000'000'000, {1, 1}}, {1, 1}, "1388888:53:20", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(publish::duration_text(c.duration), c.text) << c.duration.debug_string();
        EXPECT_EQ(publish::duration_frames(c.duration, c.timeline), c.frames) << c.duration.debug_string();
    }
}

TEST(ProjectView, MediaNames) {
    struct Case {
        const char* path;
        std::uint64_t id;
        const char* name;
    };
    const Case cases[] = {
        {"/m/clip.final.mp4", 1, "clip.final"},
        {"/m/caf\xc3\xa9.mov", 2, "caf\xc3\xa9"},
        {"/m/bad\xff.mp4", 12, "Media 12"},
        {"/m/", 7, "Media 7"},
    };
    for (const auto& c : cases) EXPECT_EQ(publish::path_string(media_item(c.id, c.path)), c.name) << c.path;
}

TEST(ProjectView, RowsLeaveOutFilterTracksUnknownIdsAndStrayTransitions) {
    auto project = models::Project::make("Holiday", {30, 1});
    ASSERT_TRUE(project);
    auto& tl = project->timeline;
    auto video = track(1, models::TrackKind::Video, "V1");
    video.main = true;
    auto audio = track(2, models::TrackKind::Audio, "A1");
    auto filter = track(3, models::TrackKind::Filter, "F1");
    auto media = media_item(5, "/m/song.wav");
    media.width = 0;
    media.height = 0;
    media.has_audio = true;
    project->media.emplace(media.id, media);
    project->media.emplace(models::MediaId{4}, media_item(4, "/m/shot.mp4"));
    const core::TimeRange source{{30, {30, 1}}, {60, {30, 1}}};
    audio.clips.emplace(models::ClipId{10},
                        models::Clip::make(models::ClipId{10}, models::clip_source::Media{media.id, source},
                                           core::TimeRange{{0, {30, 1}}, {60, {30, 1}}}));
    video.clips.emplace(models::ClipId{11},
                        models::Clip::make(models::ClipId{11}, models::clip_source::Media{models::MediaId{4}, source},
                                           core::TimeRange{{100, {30, 1}}, {60, {30, 1}}}));
    video.transitions.push_back(models::Transition::make("crossfade", models::ClipId{11}, models::ClipId{12}, 10));
    video.transitions.push_back(models::Transition::make("wipe_left", models::ClipId{10}, models::ClipId{11}, 10));
    video.transitions.push_back(models::Transition::make("mystery", models::ClipId{11}, models::ClipId{13}, 4));
    for (auto* t : {&audio, &video, &filter}) {
        tl.order.push_back(t->id);
        tl.tracks.emplace(t->id, *t);
    }
    tl.order.push_back(models::TrackId{99});  // names no track
    tl.markers.push_back(models::Marker{models::MarkerId{8}, {5'000'000'000, {30, 1}}, "end", models::MarkerColor::Green});
    tl.markers.push_back(models::Marker{models::MarkerId{9}, {3, {30, 1}}, "start", models::MarkerColor::Teal});

    ProjectProjection p;
    p.project = *project;
    p.canvas_width = 1920;
    p.canvas_height = 1080;
    const ui::ProjectViewData view = publish::build_project_view(p);

    ASSERT_EQ(view.tracks.size(), 2u);
    EXPECT_EQ(view.tracks[0].name, "V1");  // the last of the order first
    EXPECT_EQ(view.tracks[1].name, "A1");
    EXPECT_EQ(view.tracks[0].color, (models::Rgba{0x4A, 0x6F, 0xA5, 255}));
    EXPECT_EQ(view.tracks[1].color, (models::Rgba{0xC9, 0x98, 0x46, 255}));
    EXPECT_EQ(view.tracks[1].kind, 1);
    EXPECT_TRUE(view.tracks[0].main);
    ASSERT_EQ(view.tracks[0].transitions.size(), 2u) << "the wipe's left clip is on another track";
    EXPECT_EQ(view.tracks[0].transitions[0].name, "Cross Fade");
    EXPECT_EQ(view.tracks[0].transitions[0].cut_tick, 160);
    EXPECT_EQ(view.tracks[0].transitions[1].name, "mystery");

    ASSERT_EQ(view.tracks[0].clips.size(), 1u);
    const auto& clip = view.tracks[0].clips[0];
    EXPECT_EQ(clip.id, "11");
    EXPECT_EQ(clip.start_tick, 100);
    EXPECT_EQ(clip.natural_width, 1920);
    EXPECT_EQ(clip.head_room, 30);
    EXPECT_EQ(clip.tail_room, 210);
    EXPECT_TRUE(clip.has_video);

    ASSERT_EQ(view.media.size(), 2u);
    EXPECT_EQ(view.media[0].id, "4");
    EXPECT_EQ(view.media[1].name, "song");
    EXPECT_EQ(view.media[1].use_count, 1);
    ASSERT_EQ(view.audio_media.size(), 1u);
    EXPECT_EQ(view.audio_media[0].id, "5");

    ASSERT_EQ(view.markers.size(), 2u);
    EXPECT_EQ(view.markers[0].tick, 2147483647);
    EXPECT_EQ(view.markers[0].color_key, "green");
    EXPECT_EQ(view.markers[0].color, (models::Rgba{0x6F, 0xD8, 0x5E, 255}));
    EXPECT_EQ(view.markers[1].color, (models::Rgba{0x00, 0xE5, 0xC7, 255}));

    EXPECT_EQ(view.name, "Holiday");
    EXPECT_EQ(view.sequence_name, "Sequence 1");
    EXPECT_EQ(view.project_id, std::to_string(project->id.value));
    EXPECT_EQ(view.sequence_id, view.project_id);
    EXPECT_EQ(view.frame_rate_num, 30);
    EXPECT_EQ(view.canvas_width, 1920.0F);
    EXPECT_FALSE(view.placeholder);
}
