#include "audio/output_device.hpp"

#include <portaudio.h>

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

TEST(OpenOutput, StreamErrorsAreLogged) {
    LogCapture log;
    log_stream_error("device unplugged");
    EXPECT_THAT(log.lines(), ::testing::ElementsAre("audio stream error: device unplugged"));
}

}  // namespace
}  // namespace tarvine::desktop::audio
