#include "audio/export_audio.hpp"

#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "audio/tests/support.hpp"
#include "audio/tests/wav_file.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::audio {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::Rig;

constexpr core::Rational k30{30, 1};

class ExportAudio : public ::testing::Test {
protected:
    void SetUp() override {
        char dir_template[] = "/tmp/tarvine-audio-XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir_ = dir_template;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A 30/1 project with one audio track playing `media` from tick 0 for
    // `ticks` ticks.
    std::shared_ptr<const models::Project> project_with(const fs::path& media, std::int64_t ticks) {
        auto project = std::make_shared<models::Project>(*models::Project::make("playback", k30));
        models::MediaSource source;
        source.id = *models::MediaId::next();
        source.path = media;
        source.frame_rate = k30;
        source.duration = {ticks, k30};
        source.has_audio = true;
        project->add_media(source);
        auto track = models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A");
        const auto track_id = *project->timeline.push_track(std::move(track));
        auto clip = models::Clip::make(*models::ClipId::next(),
                                       models::clip_source::Media{source.id, {{0, k30}, {ticks, k30}}},
                                       {{0, k30}, {ticks, k30}});
        EXPECT_TRUE(project->timeline.insert_clip(track_id, std::move(clip)));
        return project;
    }

    fs::path dir_;
};

TEST_F(ExportAudio, ClickInAWavIsHeardWhereTheTimelinePutsIt) {
    const fs::path wav = dir_ / "click.wav";
    ASSERT_EQ(testing::write_wav(wav, 96000, [](std::int64_t f) { return f == 48000 ? 1.0f : 0.0f; }), "");

    Rig rig(std::make_shared<ExportAudioSource>());
    rig.send(SetProject{project_with(wav, 60)});
    // Frame 25 is sample 40000: the click comes 8000 frames into the stream.
    rig.send(Play{25, 1});
    rig.start();

    std::vector<std::pair<int, std::size_t>> heard;  // (block, frame)
    for (int b = 0; b < 12; ++b) {
        auto block = rig.next();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->sequence, 1u);
        for (std::size_t f = 0; f < kBlockFrames; ++f) {
            if (block->samples[2 * f] != 0.0f || block->samples[2 * f + 1] != 0.0f) heard.emplace_back(b, f);
        }
    }
    EXPECT_THAT(heard, ::testing::ElementsAre(std::pair<int, std::size_t>{7, 832}));
}

TEST_F(ExportAudio, MissingMediaMutesWithTheMixdownsError) {
    LogCapture log;
    {
        Rig rig(std::make_shared<ExportAudioSource>());
        rig.send(SetProject{project_with(dir_ / "gone.wav", 60)});
        rig.send(Play{0, 1});
        rig.start();
        for (int b = 0; b < 3; ++b) {
            auto block = rig.next();
            ASSERT_TRUE(block);
            EXPECT_TRUE(block->silent());
        }
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], ::testing::StartsWith("audio mix failed, muting until the next edit/seek: "));
    EXPECT_THAT(log.lines()[0], ::testing::HasSubstr("gone.wav"));
}

}  // namespace
}  // namespace tarvine::desktop::audio
