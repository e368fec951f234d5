#include "audio/output_device.hpp"

#include <portaudio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/log.hpp"
#include "audio/tests/support.hpp"

namespace tarvine::desktop::audio {
namespace {

using testing::FakeMixSource;
using testing::LogCapture;

TEST(OpenOutput, OpensTheDefaultDeviceOrFallsBackToWallTime) {
    LogCapture log;
    auto opened = open_output(std::make_shared<FakeMixSource>());
    // open_output initialised PortAudio; its default device says which way
    // it had to go (no device on CI).
    if (Pa_GetDefaultOutputDevice() == paNoDevice) {
        EXPECT_FALSE(opened.handle.mixer.has_value());
        EXPECT_EQ(opened.handle.sample_rate, 0u);
        EXPECT_EQ(opened.stream, nullptr);
        ASSERT_NE(opened.handle.shared, nullptr);
        EXPECT_THAT(log.lines(), ::testing::ElementsAre("audio output unavailable, playback clock falls back "
                                                        "to wall time: no default output device"));
    } else {
        EXPECT_TRUE(opened.handle.mixer.has_value());
        EXPECT_EQ(opened.handle.sample_rate, 48000u);
        EXPECT_NE(opened.stream, nullptr);
        EXPECT_THAT(log.lines(),
                    ::testing::Contains(::testing::StartsWith("audio output ready sample_rate=48000 device_channels=")));
    }
}

// ALSA's null device as the default output: a real stream and data callback
// on machines without a sound card. It takes samples as fast as they come.
TEST(OpenOutput, PlaysThroughANullDevice) {
    if (Pa_GetDeviceCount() >= 0) GTEST_SKIP() << "PortAudio was set up earlier in this process";
    char dir_template[] = "/tmp/tarvine-audio-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::filesystem::path dir(dir_template);
    std::ofstream(dir / "asound.conf") << "</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n";
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);

    LogCapture log;
    {
        auto opened = open_output(std::make_shared<FakeMixSource>());
        ASSERT_NE(opened.stream, nullptr);
        ASSERT_TRUE(opened.handle.mixer.has_value());
        EXPECT_EQ(opened.handle.sample_rate, 48000u);

        // What the playback handler does for a play.
        AudioShared& shared = *opened.handle.shared;
        ASSERT_TRUE(opened.handle.mixer->send(SetProject{testing::project_at({30, 1})}));
        const std::uint64_t generation = ++shared.generation;
        shared.frames_played = 0;
        shared.playing = true;
        ASSERT_TRUE(opened.handle.mixer->send(Play{30, generation}));
        EXPECT_TRUE(testing::eventually([&] { return shared.frames_played.load() >= 48000; }, std::chrono::seconds(10)));
    }
    // Our own stop is not a stream error.
    EXPECT_THAT(log.lines(), ::testing::ElementsAre("audio output ready sample_rate=48000 device_channels=2"));
    std::filesystem::remove_all(dir);
}

TEST(OpenOutput, StreamErrorsAreLogged) {
    LogCapture log;
    log_stream_error("device unplugged");
    EXPECT_THAT(log.lines(), ::testing::ElementsAre("audio stream error: device unplugged"));
}

}  // namespace
}  // namespace tarvine::desktop::audio
