#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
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

models::MediaId import(SessionWorker& s, const fs::path& p) {
    auto r = s.w.engine().apply(engine::action::ImportMedia{p});
    if (!r) throw std::runtime_error(r.error().message());
    return std::get<engine::outcome::Imported>(*r).media;
}

std::vector<LogCapture::Event> at_level(const LogCapture& logs, spdlog::level::level_enum level) {
    std::vector<LogCapture::Event> out;
    for (auto& e : logs.events()) {
        if (e.level == level) out.push_back(e);
    }
    return out;
}

FolderRelinkOutcome relink_folder(SessionWorker& s, const fs::path& folder) {
    auto [reply, answer] = core::reply_channel<FolderRelinkOutcome>();
    s.w.send(command::RelinkFolderWithReply{folder, std::move(reply), {}});
    s.w.run();
    return reply_of(answer);
}

}  // namespace

TEST(Relink, AnUnparsableIdIsRefusedWithItsText) {
    LogCapture logs;
    SessionWorker s;
    auto [reply, answer] = core::reply_channel<MediaOutcome>();
    s.w.send(command::RelinkMediaWithReply{"-3", s.dir.path / "x.mp4", std::move(reply), {}});
    s.w.run();
    const std::string text = "relink failed: unparsable media id `-3`";
    EXPECT_EQ(reply_of(answer), MediaOutcome(std::unexpected(text)));
    const auto errors = at_level(logs, spdlog::level::err);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, text);
    EXPECT_TRUE(s.got->projections.empty());
    EXPECT_TRUE(s.got->session_errors.empty());
}

TEST(Relink, AStillIsAnnouncedAsAStillWithoutAProxy) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    const auto id = import(s, prober.add(s.dir.path / "a.mp4", kBigVideo));
    const fs::path still = prober.add(s.dir.path / "b.png", kStill);

    auto [reply, answer] = core::reply_channel<MediaOutcome>();
    s.w.send(command::RelinkMediaWithReply{std::to_string(id.value), still, std::move(reply), {}});
    s.w.run();
    EXPECT_EQ(reply_of(answer), MediaOutcome(PooledMedia{fs::canonical(still), id.value}));
    ASSERT_EQ(s.got->thumbnails.size(), 1u);
    EXPECT_EQ(s.got->thumbnails[0].kind, 2);
    EXPECT_EQ(s.got->strips.size(), 1u);
    EXPECT_TRUE(s.got->proxies.empty());
    ASSERT_EQ(s.got->projections.size(), 1u);
    const auto line = logs.find("relinked media");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("relinked"), id.debug_string());

    // Back to a large video: a picture from a video, and a proxy request.
    const fs::path video = prober.add(s.dir.path / "c.mp4", kBigVideo);
    s.w.send(command::RelinkMedia{std::to_string(id.value), video});
    s.w.run();
    ASSERT_EQ(s.got->thumbnails.size(), 2u);
    EXPECT_EQ(s.got->thumbnails[1].kind, 0);
    ASSERT_EQ(s.got->proxies.size(), 1u);
    EXPECT_EQ(s.got->proxies[0].width, 3840u);

    // The engine's refusal reaches the user.
    s.w.send(command::RelinkMedia{std::to_string(id.value), s.dir.path / "gone.mp4"});
    s.w.run();
    ASSERT_EQ(s.got->session_errors.size(), 1u);
    EXPECT_TRUE(s.got->session_errors[0].starts_with("Couldn't relink to " + (s.dir.path / "gone.mp4").string() + ": "));
}

TEST(RelinkFolder, FindsMissingFilesByNameAndChecksThemAllFirst) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    const fs::path old_dir = s.dir.path / "old";
    const fs::path folder = s.dir.path / "moved";
    const auto a = import(s, prober.add(old_dir / "a.mp4", kVideo));
    const auto b = import(s, prober.add(old_dir / "b.mp4", kVideo));
    const auto present = import(s, prober.add(s.dir.path / "kept.mp4", kVideo));
    fs::remove_all(old_dir);

    // Only under another name: nothing to do.
    prober.add(folder / "a-renamed.mp4", kVideo);
    EXPECT_EQ(relink_folder(s, folder),
              FolderRelinkOutcome(std::unexpected("No missing media files were found in " + folder.string() +
                                                  ". Pick individual files or choose a folder that contains them.")));

    // Both there, the second not decodable: nothing changes.
    prober.add(folder / "a.mp4", kVideo);
    fs::create_directories(folder);
    std::ofstream(folder / "b.mp4") << "not media";
    const models::Project before = s.w.engine().project();
    auto refused = relink_folder(s, folder);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("folder relink preflight failed for media " + b.to_string() + " at " +
                                            fs::canonical(folder / "b.mp4").string() + ": "))
        << refused.error();
    EXPECT_TRUE(refused.error().ends_with("; no media was relinked"));
    EXPECT_EQ(s.w.engine().project(), before);
    EXPECT_TRUE(s.got->projections.empty());

    // Both decodable: relinked in id order, announced, published.
    prober.add(folder / "b.mp4", kVideo);
    auto done = relink_folder(s, folder);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, (std::vector<PooledMedia>{{fs::canonical(folder / "a.mp4"), a.value},
                                               {fs::canonical(folder / "b.mp4"), b.value}}));
    EXPECT_EQ(s.got->announced(), (std::vector<std::uint64_t>{a.value, b.value}));
    EXPECT_EQ(s.got->projections.size(), 1u);
    EXPECT_EQ(s.w.engine().project().find_media(present)->path, fs::canonical(s.dir.path / "kept.mp4"));
    const auto line = logs.find("relinked media from folder");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("count"), "2");
    // The plain command shows nothing once nothing is missing... and the
    // folder's failure text when something is.
    s.w.send(command::RelinkFolder{folder});
    s.w.run();
    ASSERT_EQ(s.got->session_errors.size(), 1u);
    EXPECT_TRUE(s.got->session_errors[0].starts_with("No missing media files were found in "));
}

TEST(RelinkFolder, TheEnginesRefusalOfOneItemLeavesTheOthersRelinked) {
    SessionWorker s;
    TableProber prober;
    const fs::path old_dir = s.dir.path / "old";
    const fs::path folder = s.dir.path / "moved";
    std::vector<models::MediaId> ids;
    for (const char* name : {"1.mp4", "2.mp4", "3.mp4"}) ids.push_back(import(s, prober.add(old_dir / name, kVideo)));
    // The second item's clip plays all of its 90 frames; its new file is shorter.
    auto& e = s.w.engine();
    const auto track = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    ASSERT_TRUE(e.apply(engine::action::AddClip{track, ids[1], {core::RationalTime{0, {30, 1}}, core::RationalTime{90, {30, 1}}},
                                                core::RationalTime{0, e.project().timeline.frame_rate}}));
    fs::remove_all(old_dir);
    prober.add(folder / "1.mp4", kVideo);
    prober.add(folder / "2.mp4", engine::MediaProbe{30, 1, 30, 1920, 1080, true, false});
    prober.add(folder / "3.mp4", kVideo);

    auto outcome = relink_folder(s, folder);
    ASSERT_FALSE(outcome);
    const std::string head = fmt::format(
        "folder relink completed with individual failures; non-undoable successful relinks remain applied for media "
        "ids [{}, {}]; folder relink failed for media {} at {}: ",
        ids[0].value, ids[2].value, ids[1].to_string(), fs::canonical(folder / "2.mp4").string());
    EXPECT_TRUE(outcome.error().starts_with(head)) << outcome.error();
    EXPECT_EQ(e.project().find_media(ids[0])->path, fs::canonical(folder / "1.mp4"));
    EXPECT_EQ(e.project().find_media(ids[1])->path, fs::weakly_canonical(old_dir / "2.mp4"));
    EXPECT_EQ(s.got->announced(), (std::vector<std::uint64_t>{ids[0].value, ids[2].value}));
}

TEST(DeleteMedia, WithItsClipsIsOneUndoStepThatAlsoTakesTheEmptiedTrack) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    auto& e = s.w.engine();
    const auto id = import(s, prober.add(s.dir.path / "a.mp4", kVideo));
    const auto main = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    const auto lane = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    ASSERT_NE(e.project().timeline.main_track(), lane);
    const core::TimeRange source{core::RationalTime{0, {30, 1}}, core::RationalTime{30, {30, 1}}};
    for (std::int64_t start : {0, 100, 200}) {
        ASSERT_TRUE(e.apply(engine::action::AddClip{lane, id, source, core::RationalTime{start, e.project().timeline.frame_rate}}));
    }
    const models::Project before = e.project();
    const auto undo_len = e.history().undo_len();

    s.w.send(command::DeleteMedia{std::to_string(id.value), true});
    s.w.run();
    EXPECT_EQ(e.project().find_media(id), nullptr);
    EXPECT_EQ(e.project().timeline.track(lane), nullptr);
    EXPECT_NE(e.project().timeline.track(main), nullptr);
    EXPECT_EQ(e.history().undo_len(), undo_len + 1);
    const auto line = logs.find("removed media and its referencing clips");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("clips"), "3");
    EXPECT_EQ(s.got->evicted, std::vector<std::uint64_t>{id.value});
    EXPECT_EQ(s.got->projections.size(), 1u);

    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.project().timeline, before.timeline);
    EXPECT_EQ(e.project().media, before.media);
}

TEST(DeleteMedia, InUseWithoutItsClipsIsRefusedToTheUser) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    auto& e = s.w.engine();
    const auto id = import(s, prober.add(s.dir.path / "a.mp4", kVideo));
    const auto track = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    ASSERT_TRUE(e.apply(engine::action::AddClip{track, id, {core::RationalTime{0, {30, 1}}, core::RationalTime{30, {30, 1}}},
                                                core::RationalTime{0, e.project().timeline.frame_rate}}));
    s.w.send(command::DeleteMedia{std::to_string(id.value), false});
    s.w.send(command::DeleteMedia{"x", false});
    s.w.send(command::DeleteMedia{"987654", false});
    s.w.run();
    ASSERT_EQ(s.got->session_errors.size(), 1u);
    EXPECT_TRUE(s.got->session_errors[0].starts_with("Couldn't remove the media: ")) << s.got->session_errors[0];
    EXPECT_NE(e.project().find_media(id), nullptr);
    EXPECT_EQ(logs.find("delete-media ignored: unparsable media id").size(), 1u);
    EXPECT_EQ(logs.find("delete-media ignored: not in the pool").size(), 1u);
    EXPECT_TRUE(s.got->evicted.empty());

    // Unused: it goes, and its thumbnail with it.
    ASSERT_TRUE(e.apply(engine::action::RemoveTrack{track}));
    s.w.send(command::DeleteMedia{std::to_string(id.value), false});
    s.w.run();
    EXPECT_EQ(e.project().find_media(id), nullptr);
    EXPECT_EQ(s.got->evicted, std::vector<std::uint64_t>{id.value});
    EXPECT_EQ(logs.find("removed media from pool").size(), 1u);
}
