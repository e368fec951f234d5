#include "tarvine/decoder/probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "test_media.hpp"

namespace {

namespace fs = std::filesystem;
namespace decoder = tarvine::decoder;
using decoder::MediaProbe;
using tarvine::core::MediaError;
using tarvine::core::Rational;

class ProbeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tarvine-probe-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path clip(const std::string& name, const tarvine::test_media::ClipSpec& spec) {
        auto r = tarvine::test_media::write_clip(dir_ / name, spec);
        EXPECT_TRUE(r.has_value()) << r.error();
        return dir_ / name;
    }
    fs::path ffmpeg(const std::string& name, const std::string& args) {
        const std::string cmd = "ffmpeg -v error -y " + args + " '" + (dir_ / name).string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(ProbeFiles, VideoLengthSizeAndSound) {
    struct Case {
        const char* name;
        tarvine::test_media::ClipSpec spec;
        MediaProbe expected;
    };
    const Case cases[] = {
        {"ten.mp4", {.frames = 300, .gop = 60}, {{30000, 1001}, 300, 64, 48, false, false}},
        {"turned90.mp4", {.frames = 3, .rotation_degrees = 90}, {{30000, 1001}, 3, 48, 64, false, false}},
        {"turned180.mp4", {.frames = 3, .rotation_degrees = 180}, {{30000, 1001}, 3, 64, 48, false, false}},
        {"reduced.mp4", {.rate_num = 60, .rate_den = 2, .frames = 6}, {{30, 1}, 6, 64, 48, false, false}},
    };
    for (const Case& c : cases) {
        auto p = decoder::probe_media(clip(c.name, c.spec));
        ASSERT_TRUE(p.has_value()) << c.name << ": " << p.error().message();
        EXPECT_EQ(*p, c.expected) << c.name;
    }
    // Sound added beside the picture.
    const fs::path silent = clip("silent.mp4", {.frames = 30});
    const fs::path sound = ffmpeg("sound.mp4", "-i '" + silent.string() +
                                                   "' -f lavfi -i sine=d=1 -map 0:v -map 1:a -c:v copy -c:a aac -shortest");
    auto p = decoder::probe_media(sound);
    ASSERT_TRUE(p.has_value()) << p.error().message();
    EXPECT_TRUE(p->has_audio);
    EXPECT_EQ(p->width, 64U);
}

TEST_F(ProbeFiles, SoundOnlyFilesCountMilliseconds) {
    const fs::path cover = ffmpeg("cover.png", "-f lavfi -i color=c=blue:s=16x16 -frames:v 1");
    const fs::path mp3 = ffmpeg("cover.mp3", "-f lavfi -i sine=d=1.5 -i '" + cover.string() +
                                                 "' -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic");
    const fs::path wav = ffmpeg("tone.wav", "-f lavfi -i sine=d=1.5 -c:a pcm_s16le");
    for (const fs::path& f : {mp3, wav}) {
        auto p = decoder::probe_media(f);
        ASSERT_TRUE(p.has_value()) << f << ": " << p.error().message();
        EXPECT_EQ(p->frame_rate, (Rational{1000, 1})) << f;
        EXPECT_NEAR(static_cast<double>(p->duration), 1500.0, 60.0) << f;
        EXPECT_EQ(p->width, 0U) << f;
        EXPECT_EQ(p->height, 0U) << f;
        EXPECT_TRUE(p->has_audio) << f;
        EXPECT_FALSE(p->is_image) << f;
    }
    EXPECT_EQ(decoder::probe_media(wav)->duration, 1500);
}

TEST_F(ProbeFiles, StillsAndTheRest) {
    const fs::path png = ffmpeg("pic.png", "-f lavfi -i color=c=red:s=40x24 -frames:v 1");
    EXPECT_EQ(decoder::probe_media(png), (MediaProbe{{1000, 1}, 0, 40, 24, false, true}));
    {
        std::ofstream(dir_ / "anim.gif") << "GIF89a\x01";
        std::ofstream text(dir_ / "notes.txt");
        for (int i = 0; i < 400; ++i) text << "a line of plain text that is not media at all " << i << "\n";
    }
    EXPECT_EQ(decoder::probe_media(dir_ / "anim.gif").error(),
              (MediaError{MediaError::Kind::Unsupported,
                          (dir_ / "anim.gif").string() + ": no portable decoder for Gif stills on this platform"}));
    EXPECT_EQ(decoder::probe_media(dir_ / "notes.txt").error(),
              (MediaError{MediaError::Kind::Unsupported, "FFmpeg does not recognize this container format"}));
}

}  // namespace
