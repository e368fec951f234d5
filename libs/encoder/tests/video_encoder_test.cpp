#include "tarvine/encoder/video_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tarvine/decoder/frame.hpp"

namespace {

namespace fs = std::filesystem;
using tarvine::core::EncodeError;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::decoder::DecodedFrame;
using tarvine::decoder::PixelFormat;
using tarvine::decoder::Plane;
namespace encoder = tarvine::encoder;

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

std::string probe(const fs::path& file, const std::string& stream, const std::string& entries,
                  const std::string& extra = "") {
    return run("ffprobe -v error " + extra + " -select_streams " + stream + " -show_entries " +
               entries + " -of default=nw=1 '" + file.string() + "'");
}

class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "tarvine-encoder-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

DecodedFrame rgba_frame(std::uint32_t w, std::uint32_t h, std::int64_t index, Rational rate,
                        std::array<std::uint8_t, 3> rgb) {
    DecodedFrame f;
    Plane p;
    p.stride = 4 * static_cast<std::size_t>(w);
    p.rows = h;
    p.data.resize(p.stride * h);
    for (std::size_t i = 0; i < p.data.size(); i += 4) {
        p.data[i] = rgb[0];
        p.data[i + 1] = rgb[1];
        p.data[i + 2] = rgb[2];
        p.data[i + 3] = 255;
    }
    f.storage = std::vector<Plane>{std::move(p)};
    f.pts = RationalTime{index, rate};
    f.coded_width = w;
    f.coded_height = h;
    f.visible = {0, 0, w, h};
    f.pixel_format = PixelFormat::Rgba8;
    return f;
}

encoder::EncoderConfig config(std::uint32_t w, std::uint32_t h, Rational rate, bool audio) {
    encoder::EncoderConfig c;
    c.width = w;
    c.height = h;
    c.frame_rate_num = rate.num;
    c.frame_rate_den = rate.den;
    if (audio) c.audio = encoder::EncoderAudio{48000, 2};
    return c;
}

TEST(EncoderRules, BitRateDurationsTimesAndSampleValues) {
    struct Rate {
        std::uint32_t w, h;
        std::int32_t num, den;
        std::uint32_t expected;
    };
    for (const auto& c : {Rate{1920, 1080, 30, 1, 6'220'800}, Rate{1280, 720, 30, 1, 2'764'800},
                          Rate{640, 360, 30, 1, 1'000'000}, Rate{7680, 4320, 60, 1, 60'000'000}}) {
        EXPECT_EQ(encoder::bit_rate(c.w, c.h, c.num, c.den), c.expected) << c.w << "x" << c.h;
    }

    struct Duration {
        std::int32_t num, den;
        std::int64_t expected;
    };
    for (const auto& c : {Duration{30, 1, 333'333}, Duration{30000, 1001, 333'666},
                          Duration{24, 1, 416'666}, Duration{25, 1, 400'000}}) {
        EXPECT_EQ(encoder::frame_duration_100ns(c.num, c.den), c.expected) << c.num << "/" << c.den;
    }

    struct Time {
        RationalTime t;
        std::int64_t expected;
    };
    for (const auto& c : {Time{{1, {30000, 1001}}, 333'666}, Time{{3, {30000, 1001}}, 1'001'000},
                          Time{{48000, {48000, 1}}, 10'000'000}, Time{{800, {48000, 1}}, 166'666},
                          Time{{5, {0, 1}}, 0}, Time{{5, {30, 0}}, 0}}) {
        EXPECT_EQ(encoder::time_100ns(c.t), c.expected) << c.t.value;
    }

    struct Sample {
        float in;
        std::int16_t out;
    };
    for (const auto& c : {Sample{1.5F, 32767}, Sample{-1.0F, -32767}, Sample{0.99999F, 32766},
                          Sample{-0.5F, -16383}, Sample{std::numeric_limits<float>::quiet_NaN(), 0},
                          Sample{-7.0F, -32767}}) {
        EXPECT_EQ(encoder::pcm_s16(c.in), c.out) << c.in;
    }
}

TEST(EncoderOpen, RefusesBadConfigurationsBeforeTouchingTheFile) {
    TempDir dir;
    const fs::path out = dir.path() / "out.mp4";
    struct Case {
        encoder::EncoderConfig config;
        EncodeError::Kind kind;
        std::string text;
    };
    auto no_audio_rate = config(64, 32, {30, 1}, true);
    no_audio_rate.audio->sample_rate = 0;
    const Case cases[] = {
        {config(1921, 1080, {30, 1}, false), EncodeError::Kind::Unsupported,
         "H.264 output size must be even, got 1921x1080"},
        {config(0, 1080, {30, 1}, false), EncodeError::Kind::Unsupported, "zero output dimensions"},
        {config(64, 32, {0, 1}, false), EncodeError::Kind::Unsupported, "invalid frame rate"},
        {config(64, 32, {30, -1}, false), EncodeError::Kind::Unsupported, "invalid frame rate"},
        {no_audio_rate, EncodeError::Kind::Unsupported, "invalid audio config"},
    };
    for (const auto& c : cases) {
        auto e = encoder::open(out, c.config);
        ASSERT_FALSE(e.has_value()) << c.text;
        EXPECT_EQ(e.error(), (EncodeError{c.kind, c.text}));
    }
}

TEST(EncoderWrite, RefusedFramesAndBlocksLeaveTheStreamIntact) {
    TempDir dir;
    const fs::path out = dir.path() / "refusals.mp4";
    const Rational rate{30, 1};
    auto enc = encoder::open(out, config(64, 32, rate, true));
    ASSERT_TRUE(enc.has_value()) << enc.error().message();
    auto& e = **enc;

    ASSERT_TRUE(e.write_frame(rgba_frame(64, 32, 0, rate, {10, 20, 30})).has_value());

    struct Case {
        std::string name;
        DecodedFrame frame;
        EncodeError expected;
    };
    std::vector<Case> cases;
    cases.push_back({"size", rgba_frame(32, 16, 1, rate, {0, 0, 0}),
                     {EncodeError::Kind::Encode, "frame 32x16 does not match output 64x32"}});
    {
        auto f = rgba_frame(64, 32, 1, rate, {0, 0, 0});
        f.pixel_format = PixelFormat::Bgra8;
        cases.push_back({"format", std::move(f),
                         {EncodeError::Kind::Unsupported, "encoder expects Rgba8 frames, got Bgra8"}});
    }
    {
        auto f = rgba_frame(64, 32, 1, rate, {0, 0, 0});
        f.storage = tarvine::decoder::NativeSurface{};
        cases.push_back({"gpu", std::move(f),
                         {EncodeError::Kind::Unsupported, "encoder needs CPU frames"}});
    }
    {
        auto f = rgba_frame(64, 32, 1, rate, {0, 0, 0});
        f.storage = std::vector<Plane>{};
        cases.push_back({"no plane", std::move(f), {EncodeError::Kind::Encode, "frame has no plane"}});
    }
    {
        auto f = rgba_frame(64, 32, 1, rate, {0, 0, 0});
        (*std::get_if<std::vector<Plane>>(&f.storage))[0].data.resize(64 * 4 * 31);
        cases.push_back({"short buffer", std::move(f),
                         {EncodeError::Kind::Encode, "frame plane is too small"}});
    }
    {
        // Enough bytes for height x stride, but rows too short for the width.
        auto f = rgba_frame(64, 32, 1, rate, {0, 0, 0});
        (*std::get_if<std::vector<Plane>>(&f.storage))[0].stride = 64 * 4 - 4;
        cases.push_back({"short stride", std::move(f),
                         {EncodeError::Kind::Encode, "frame plane is too small"}});
    }
    for (auto& c : cases) {
        auto r = e.write_frame(c.frame);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.expected) << c.name;
    }

    const std::vector<float> three(3, 0.1F);
    auto odd = e.write_audio(three, {0, {48000, 1}});
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error(),
              (EncodeError{EncodeError::Kind::Encode, "audio block length is not a frame multiple"}));
    EXPECT_TRUE(e.write_audio({}, {0, {48000, 1}}).has_value());

    ASSERT_TRUE(e.write_frame(rgba_frame(64, 32, 1, rate, {10, 20, 30})).has_value());
    ASSERT_TRUE(e.finish().has_value());
    EXPECT_EQ(probe(out, "v:0", "stream=nb_read_frames", "-count_frames"), "nb_read_frames=2\n");
}

TEST(EncoderWrite, AudioOnAnEncoderWithoutAnAudioTrackIsUnsupported) {
    TempDir dir;
    auto enc = encoder::open(dir.path() / "silent.mp4", config(64, 32, {30, 1}, false));
    ASSERT_TRUE(enc.has_value());
    const std::vector<float> block(1600 * 2, 0.0F);
    auto r = (*enc)->write_audio(block, {0, {48000, 1}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(),
              (EncodeError{EncodeError::Kind::Unsupported, "this encoder has no audio track"}));
}

// Writes `frames` flat frames and 1600-frame stereo blocks beside them, then
// probes what a player would see.
TEST(EncoderFile, WritesH264AndAacThatProbeAsConfigured) {
    TempDir dir;
    const fs::path out = dir.path() / "staged";  // no extension: still MP4
    {
        std::ofstream old(out);
        old << "an older file that the encoder replaces";
    }
    const Rational rate{30000, 1001};
    auto enc = encoder::open(out, config(320, 240, rate, true));
    ASSERT_TRUE(enc.has_value()) << enc.error().message();
    std::vector<float> block;
    std::int64_t sample = 0;
    const int frames = 30;
    for (int v = 0; v < frames; ++v) {
        ASSERT_TRUE((*enc)->write_frame(rgba_frame(320, 240, v, rate, {200, 100, 50})).has_value());
        const std::int64_t end = (v + 1) * 1001LL * 48000 / 30000;
        block.assign(static_cast<std::size_t>(end - sample) * 2, 0.0F);
        for (std::size_t i = 0; i < block.size(); i += 2) {
            const double t = static_cast<double>(sample + static_cast<std::int64_t>(i / 2)) / 48000.0;
            block[i] = block[i + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000 * t));
        }
        ASSERT_TRUE((*enc)->write_audio(block, {sample, {48000, 1}}).has_value());
        sample = end;
    }
    ASSERT_TRUE((*enc)->finish().has_value());
    ASSERT_TRUE((*enc)->finish().has_value());  // a second finish does nothing
    enc->reset();

    EXPECT_EQ(probe(out, "v:0",
                    "stream=codec_name,pix_fmt,color_range,color_space,color_transfer,color_primaries"),
              "codec_name=h264\npix_fmt=yuv420p\ncolor_range=tv\ncolor_space=bt709\n"
              "color_transfer=bt709\ncolor_primaries=bt709\n");
    EXPECT_EQ(probe(out, "v:0", "stream=nb_read_frames", "-count_frames"), "nb_read_frames=30\n");
    // Frame 3 at 30000/1001 sits at exactly 0.1001 s; the last one lasts a
    // full frame, so the track is 30 frames long.
    EXPECT_EQ(probe(out, "v:0", "frame=pts_time").substr(0, 72),
              "pts_time=0.000000\npts_time=0.033367\npts_time=0.066733\npts_time=0.100100\n");
    EXPECT_EQ(probe(out, "v:0", "stream=duration"), "duration=1.001000\n");
    EXPECT_EQ(probe(out, "a:0", "stream=codec_name,sample_rate,channels"),
              "codec_name=aac\nsample_rate=48000\nchannels=2\n");
    const double audio_seconds = std::stod(probe(out, "a:0", "stream=duration").substr(9));
    EXPECT_NEAR(audio_seconds, 48048.0 / 48000.0, 1024.0 / 48000.0);

    // A flat colour comes back (BT.709 limited range) within rounding.
    const std::string rgb = run("ffmpeg -v error -i '" + out.string() +
                                "' -frames:v 1 -vf scale=in_color_matrix=bt709:in_range=tv,format=rgb24"
                                " -f rawvideo -");
    ASSERT_EQ(rgb.size(), 320U * 240 * 3);
    const std::size_t centre = (120 * 320 + 160) * 3;
    EXPECT_NEAR(static_cast<unsigned char>(rgb[centre]), 200, 4);
    EXPECT_NEAR(static_cast<unsigned char>(rgb[centre + 1]), 100, 4);
    EXPECT_NEAR(static_cast<unsigned char>(rgb[centre + 2]), 50, 4);
}

TEST(EncoderFile, Bt601AndKeyframeSpacingReachTheStream) {
    TempDir dir;
    const fs::path out = dir.path() / "proxy.mp4";
    auto c = config(64, 32, {30, 1}, false);
    c.color_matrix = encoder::ColorMatrix::Bt601;
    c.keyframe_spacing = 5;
    auto enc = encoder::open(out, c);
    ASSERT_TRUE(enc.has_value());
    for (int v = 0; v < 12; ++v) {
        ASSERT_TRUE((*enc)->write_frame(rgba_frame(64, 32, v, {30, 1}, {static_cast<std::uint8_t>(v * 20), 0, 0})).has_value());
    }
    ASSERT_TRUE((*enc)->finish().has_value());
    EXPECT_EQ(probe(out, "v:0", "stream=color_space,color_primaries"),
              "color_space=smpte170m\ncolor_primaries=smpte170m\n");
    const std::string keys = probe(out, "v:0", "frame=key_frame");
    std::size_t since_key = 0;
    for (std::size_t at = 0; (at = keys.find("key_frame=", at)) != std::string::npos; at += 10) {
        since_key = keys[at + 10] == '1' ? 0 : since_key + 1;
        EXPECT_LT(since_key, 5U) << keys;
    }
}

TEST(EncoderFinish, AFailedFinishKeepsItsErrorForTheSecondCall) {
    auto enc = encoder::open("/dev/full", config(64, 32, {30, 1}, true));
    ASSERT_TRUE(enc.has_value()) << enc.error().message();
    ASSERT_TRUE((*enc)->write_frame(rgba_frame(64, 32, 0, {30, 1}, {1, 2, 3})).has_value());
    auto first = (*enc)->finish();
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error().kind, EncodeError::Kind::Encode);
    EXPECT_EQ(first.error().detail.rfind("Finalize failed: ", 0), 0U) << first.error().detail;
    auto second = (*enc)->finish();
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), first.error());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
