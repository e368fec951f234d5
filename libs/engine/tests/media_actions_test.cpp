#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tarvine/engine/history.hpp"
#include "tarvine/engine/media_actions.hpp"
#include "tarvine/engine/media_probe.hpp"
#include "tarvine/models/project.hpp"

namespace core = tarvine::core;
namespace models = tarvine::models;
using namespace tarvine::engine;
namespace fs = std::filesystem;
using core::Rational;
using core::RationalTime;
using core::TimeRange;

namespace {

// Real files in a fresh folder, probed from a table keyed by canonical path,
// so existence checks and canonicalisation run for real.
class MediaActions : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tarvine-media-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        project_ = *models::Project::make("p", {30, 1});
        track_ = models::TrackId::next().value();
        (void)project_.timeline.push_track(models::Track::make(track_, models::TrackKind::Video, "V1"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name, MediaProbe probe) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << "x";
        probes_[fs::canonical(p)] = probe;
        return p;
    }

    EditContext ctx() { return {project_, binding_, history_}; }

    models::MediaId import(const fs::path& p) {
        auto c = ctx();
        auto r = action::import_media(c, p);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r->media;
    }

    fs::path dir_;
    std::map<fs::path, MediaProbe> probes_;
    import::ScopedMediaProber prober_{[this](const fs::path& p)
                                          -> std::expected<MediaProbe, core::MediaError> {
        if (auto it = probes_.find(p); it != probes_.end()) {
            return it->second;
        }
        return std::unexpected(core::MediaError{core::MediaError::Kind::Open, p.string()});
    }};
    models::Project project_;
    models::TrackId track_;
    std::optional<fs::path> binding_;
    History history_{100};
};

const MediaProbe kVideo30{30, 1, 300, 1920, 1080, true, false};
const MediaProbe kVideo24{24, 1, 240, 1280, 720, true, false};
const MediaProbe kStill{1000, 1, 0, 640, 480, false, true};

}  // namespace

TEST_F(MediaActions, ImportBuildsThePoolItemFromTheProbe) {
    struct Case {
        MediaProbe probe;
        Rational rate;
        std::int64_t duration;
        bool has_audio;
        bool is_image;
    };
    const std::vector<Case> cases = {
        {kVideo30, {30, 1}, 300, true, false},
        {kStill, {1000, 1}, 5000, false, true},               // five seconds of a still
        {{1000, 1, 4500, 0, 0, true, false}, {1000, 1}, 4500, true, false},  // audio only
        {{25, 1, -3, 320, 240, false, false}, {25, 1}, 0, false, false},    // negative count
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path p = file("m" + std::to_string(n++), c.probe);
        const models::MediaId id = import(p);
        const models::MediaSource* m = project_.find_media(id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->path, fs::canonical(p));
        EXPECT_EQ(m->frame_rate, c.rate);
        EXPECT_EQ(m->duration, (RationalTime{c.duration, c.rate}));
        EXPECT_EQ(m->width, c.probe.width);
        EXPECT_EQ(m->height, c.probe.height);
        EXPECT_EQ(m->has_audio, c.has_audio);
        EXPECT_EQ(m->is_image, c.is_image);
    }
}

TEST_F(MediaActions, ImportOfAFileInThePoolReturnsItsIdWithoutAnEntry) {
    const fs::path p = file("clip.mp4", kVideo30);
    const models::MediaId first = import(p);
    const models::Project before = project_;
    // The same file written another way: relative segments and a link.
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(p, dir_ / "link.mp4");
    for (const fs::path& again : {p, dir_ / "sub" / ".." / "clip.mp4", dir_ / "link.mp4"}) {
        auto c = ctx();
        auto r = action::import_media(c, again);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->media, first);
        EXPECT_EQ(r->undo, nullptr);
        EXPECT_EQ(project_, before);
    }
}

TEST_F(MediaActions, ImportFailuresLeaveThePoolAlone) {
    const fs::path unknown = dir_ / "unprobed.bin";
    std::ofstream(unknown) << "x";
    const fs::path bad_rate = file("bad-rate.mp4", {0, 1, 10, 10, 10, false, false});
    const models::Project before = project_;
    auto c = ctx();

    auto missing = action::import_media(c, dir_ / "missing.mp4");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "No such file or directory");

    auto unprobed = action::import_media(c, unknown);
    ASSERT_FALSE(unprobed);
    EXPECT_EQ(unprobed.error().message(), "failed to open source: " + fs::canonical(unknown).string());

    auto zero_rate = action::import_media(c, bad_rate);
    ASSERT_FALSE(zero_rate);
    EXPECT_TRUE(zero_rate.error().is<engine_error::Media>());
    EXPECT_EQ(project_, before);
}

TEST_F(MediaActions, AFifoOrAFolderIsRefusedBeforeTheProberOpensIt) {
    const fs::path fifo = dir_ / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.mp4";
    fs::create_directories(folder);
    // The table would answer for both: only the check before it refuses them.
    probes_[fs::canonical(fifo)] = kVideo30;
    probes_[fs::canonical(folder)] = kVideo30;
    const models::Project before = project_;
    for (const fs::path& p : {fifo, folder}) {
        auto c = ctx();
        auto r = action::import_media(c, p);
        ASSERT_FALSE(r) << p;
        EXPECT_EQ(r.error().message(), "failed to open source: not a regular file: " + fs::canonical(p).string());
    }
    EXPECT_EQ(project_, before);
}

TEST_F(MediaActions, UndoAndRedoOfAnImportMoveTheSameItem) {
    const fs::path p = file("clip.mp4", kVideo30);
    auto c = ctx();
    auto imported = action::import_media(c, p);
    ASSERT_TRUE(imported);
    const models::MediaSource item = *project_.find_media(imported->media);

    auto redo = run_entry(std::move(imported->undo), c);
    ASSERT_TRUE(redo);
    EXPECT_TRUE(project_.media.empty());
    auto undo = run_entry(std::move(*redo), c);
    ASSERT_TRUE(undo);
    ASSERT_EQ(project_.media.size(), 1u);
    EXPECT_EQ(*project_.find_media(item.id), item);
}

TEST_F(MediaActions, RemoveRefusesWhileAClipPlaysTheItem) {
    const models::MediaId id = import(file("clip.mp4", kVideo30));
    auto clip = project_.add_clip(track_, id, {{0, {30, 1}}, {30, {30, 1}}}, {0, {30, 1}});
    ASSERT_TRUE(clip);
    auto c = ctx();

    auto refused = action::remove_media(id, c);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "media " + id.to_string() + " is still referenced by one or more clips");
    EXPECT_EQ(project_.media.size(), 1u);

    (void)project_.remove_clip(*clip);
    const models::MediaSource item = *project_.find_media(id);
    auto removed = action::remove_media(id, c);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(project_.media.empty());
    ASSERT_TRUE(run_entry(std::move(*removed), c));
    EXPECT_EQ(*project_.find_media(id), item);

    auto unknown = action::remove_media(models::MediaId{999999}, c);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "unknown media: MediaId#999999");
}

TEST_F(MediaActions, RelinkConvertsClipSourcesToTheNewRateAndUndoes) {
    const models::MediaId id = import(file("old.mp4", kVideo30));
    // Two clips cut from one another in the source, [30, 60) and [60, 90) at 30/1.
    auto a = project_.add_clip(track_, id, {{30, {30, 1}}, {30, {30, 1}}}, {0, {30, 1}});
    auto b = project_.add_clip(track_, id, {{60, {30, 1}}, {30, {30, 1}}}, {30, {30, 1}});
    ASSERT_TRUE(a && b);
    project_.clip(*a)->beats = {30, 45, 59};
    const models::Project before = project_;

    const fs::path next = file("new.mp4", kVideo24);
    auto c = ctx();
    auto relinked = action::relink_media(c, id, next);
    ASSERT_TRUE(relinked) << relinked.error().message();

    const models::MediaSource& item = *project_.find_media(id);
    EXPECT_EQ(item.path, fs::canonical(next));
    EXPECT_EQ(item.frame_rate, (Rational{24, 1}));
    EXPECT_EQ(item.duration, (RationalTime{240, {24, 1}}));
    EXPECT_EQ(item.width, 1280u);
    const TimeRange a_src = project_.clip(*a)->media_source()->source;
    const TimeRange b_src = project_.clip(*b)->media_source()->source;
    EXPECT_EQ(a_src, (TimeRange{{24, {24, 1}}, {24, {24, 1}}}));
    EXPECT_EQ(b_src, (TimeRange{{48, {24, 1}}, {24, {24, 1}}}));
    EXPECT_EQ(project_.clip(*a)->beats, (std::vector<std::int64_t>{24, 36, 47}));
    // The timeline does not move.
    EXPECT_EQ(project_.clip(*a)->timeline, before.clip(*a)->timeline);

    // Later edits work at the media's new rate (they failed on a rate
    // mismatch when the ranges stayed at the old one).
    models::Project trimmed = project_;
    EXPECT_TRUE(trimmed.trim_clip(*b, {{30, {30, 1}}, {15, {30, 1}}}));

    auto redo = run_entry(std::move(*relinked), c);
    ASSERT_TRUE(redo) << redo.error().message();
    EXPECT_EQ(project_, before);
    auto undo = run_entry(std::move(*redo), c);
    ASSERT_TRUE(undo);
    EXPECT_EQ(project_.find_media(id)->frame_rate, (Rational{24, 1}));
    EXPECT_EQ(project_.clip(*b)->media_source()->source, b_src);
}

TEST_F(MediaActions, RelinkRefusesWhenAClipRangeDoesNotFitTheNewFile) {
    const models::MediaId id = import(file("old.mp4", kVideo30));
    auto a = project_.add_clip(track_, id, {{200, {30, 1}}, {100, {30, 1}}}, {0, {30, 1}});
    ASSERT_TRUE(a);
    const models::Project before = project_;
    // 240 frames at 24/1 end at 300 at 30/1 and would fit; 5 seconds do not.
    const fs::path shorter = file("short.mp4", {24, 1, 120, 1280, 720, true, false});
    auto c = ctx();
    auto refused = action::relink_media(c, id, shorter);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "invalid parameter: cannot relink " + id.to_string() +
                  ": the new file does not cover the source range of clip " + a->to_string() +
                  " (ticks 160 to 240 at 24/1; the file has 120 ticks)");
    EXPECT_EQ(project_, before);
}

TEST_F(MediaActions, RelinkToAStillOrAMissingFile) {
    const models::MediaId id = import(file("old.mp4", kVideo30));
    auto a = project_.add_clip(track_, id, {{0, {30, 1}}, {300, {30, 1}}}, {0, {30, 1}});
    ASSERT_TRUE(a);
    const models::Project before = project_;
    auto c = ctx();

    auto missing = action::relink_media(c, id, dir_ / "gone.mp4");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is<engine_error::Io>());
    EXPECT_EQ(project_, before);

    auto unknown = action::relink_media(c, models::MediaId{999999}, dir_ / "gone.mp4");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "unknown media: MediaId#999999");

    // A still covers any range: ten seconds of video become 10000 ms.
    auto still = action::relink_media(c, id, file("still.png", kStill));
    ASSERT_TRUE(still);
    const models::MediaSource& item = *project_.find_media(id);
    EXPECT_TRUE(item.is_image);
    EXPECT_FALSE(item.has_audio);
    EXPECT_EQ(item.duration, (RationalTime{5000, {1000, 1}}));
    EXPECT_EQ(project_.clip(*a)->media_source()->source,
              (TimeRange{{0, {1000, 1}}, {10000, {1000, 1}}}));
    EXPECT_TRUE(history_.undo_len() == 0 && history_.redo_len() == 0);
}

#include "support.hpp"

TEST_F(MediaActions, ThroughTheEngineARepeatedImportKeepsACleanProjectClean) {
    test::EngineFixture f;
    const fs::path p = file("clip.mp4", kVideo30);
    auto first = f.engine.apply(action::ImportMedia{p});
    ASSERT_TRUE(first);
    const auto id = std::get<outcome::Imported>(*first).media;
    EXPECT_EQ(f.engine.revision(), 1u);
    EXPECT_EQ(f.history().undo_len(), 1u);

    const std::uint64_t revision = f.engine.revision();
    const bool was_dirty = f.engine.dirty();
    auto again = f.engine.apply(action::ImportMedia{dir_ / "." / "clip.mp4"});
    ASSERT_TRUE(again);
    EXPECT_EQ(std::get<outcome::Imported>(*again).media, id);
    EXPECT_EQ(f.engine.revision(), revision);
    EXPECT_EQ(f.engine.dirty(), was_dirty);
    EXPECT_EQ(f.history().undo_len(), 1u);
}

TEST_F(MediaActions, ThroughTheEngineARelinkIsUndoneAndRedone) {
    test::EngineFixture f;
    auto imported = f.engine.apply(action::ImportMedia{file("old.mp4", kVideo30)});
    ASSERT_TRUE(imported);
    const auto id = std::get<outcome::Imported>(*imported).media;
    const models::Project before = f.engine.project();

    const fs::path next = file("new.mp4", kVideo24);
    f.renderer->calls.clear();
    auto relinked = f.engine.apply(action::RelinkMedia{id, next});
    ASSERT_TRUE(relinked) << relinked.error().message();
    EXPECT_EQ(*relinked, ApplyOutcome(outcome::Relinked{id}));
    EXPECT_EQ(f.renderer->count("invalidate_media " + id.debug_string()), 1u);
    const models::Project after = f.engine.project();

    // Frames decoded from the other file must not be shown after undo or redo.
    ASSERT_TRUE(f.engine.undo());
    EXPECT_EQ(f.engine.project(), before);
    EXPECT_EQ(f.renderer->count("invalidate_media " + id.debug_string()), 2u);
    ASSERT_TRUE(f.engine.redo());
    EXPECT_EQ(f.engine.project(), after);
    EXPECT_EQ(f.renderer->count("invalidate_media " + id.debug_string()), 3u);

    auto removed = f.engine.apply(action::RemoveMedia{id});
    ASSERT_TRUE(removed);
    EXPECT_TRUE(f.engine.project().media.empty());
    ASSERT_TRUE(f.engine.undo());
    EXPECT_EQ(f.engine.project(), after);
}
