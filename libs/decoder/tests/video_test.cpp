#include "tarvine/decoder/video.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "test_media.hpp"

namespace {

namespace fs = std::filesystem;
namespace decoder = tarvine::decoder;
using tarvine::core::MediaError;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::test_media::ClipSpec;

class VideoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tarvine-video-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path clip(const std::string& name, const ClipSpec& spec) {
        const fs::path out = dir_ / name;
        auto r = tarvine::test_media::write_clip(out, spec);
        EXPECT_TRUE(r.has_value()) << r.error();
        return out;
    }

    fs::path ffmpeg(const std::string& name, const std::string& args) {
        const fs::path out = dir_ / name;
        const std::string cmd = "ffmpeg -v error -y " + args + " '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }

    static std::unique_ptr<decoder::testing::CountingVideoDecoder> open(const fs::path& p,
                                                                        decoder::FrameLocation l =
                                                                            decoder::FrameLocation::Cpu) {
        auto d = decoder::testing::open_counting_video(p, l);
        EXPECT_TRUE(d.has_value()) << d.error().message();
        return d ? std::move(*d) : nullptr;
    }

    fs::path dir_;
};

RationalTime frame_time(int k) { return {static_cast<std::int64_t>(k) * 1001, {30000, 1}}; }

// Which fixture frame a decoded picture is, from its centre sample.
std::optional<int> index_of(const decoder::DecodedFrame& f) {
    const auto* planes = f.planes();
    if (planes == nullptr) return std::nullopt;
    const std::size_t x = f.coded_width / 2;
    const std::size_t y = f.coded_height / 2;
    tarvine::test_media::Yuv c;
    c.y = (*planes)[0].data[y * (*planes)[0].stride + x];
    if (f.pixel_format == decoder::PixelFormat::Yuv420p) {
        c.u = (*planes)[1].data[(y / 2) * (*planes)[1].stride + x / 2];
        c.v = (*planes)[2].data[(y / 2) * (*planes)[2].stride + x / 2];
    } else {
        c.u = (*planes)[1].data[(y / 2) * (*planes)[1].stride + (x / 2) * 2];
        c.v = (*planes)[1].data[(y / 2) * (*planes)[1].stride + (x / 2) * 2 + 1];
    }
    return tarvine::test_media::index_of(c);
}

TEST_F(VideoFiles, DecodeUntilAnswersFrameKAtEveryFrameTimeBothWays) {
    auto d = open(clip("two.mp4", {.frames = 60}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->info().frame_rate, (Rational{30000, 1001}));
    EXPECT_EQ(d->info().pixel_format, decoder::PixelFormat::Yuv420p);
    for (int k = 0; k < 60; ++k) {
        auto f = d->decode_until(frame_time(k));
        ASSERT_TRUE(f && *f) << "forward " << k;
        EXPECT_EQ(index_of(**f), k) << "forward";
    }
    EXPECT_EQ(d->seeks(), 1U) << "playback in order decodes forward";
    for (int k = 59; k >= 0; --k) {
        auto f = d->decode_until(frame_time(k));
        ASSERT_TRUE(f && *f) << "backward " << k;
        EXPECT_EQ(index_of(**f), k) << "backward";
    }
}

TEST_F(VideoFiles, TheFrameJustReturnedComesBackBySeekingBack) {
    auto d = open(clip("two.mp4", {.frames = 60}));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(index_of(**d->decode_until(frame_time(20))), 20);
    const std::uint64_t seeks = d->seeks();
    auto again = d->decode_until(frame_time(20));
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(index_of(**again), 20);
    EXPECT_EQ(d->seeks(), seeks + 1);
}

TEST_F(VideoFiles, FarAheadSeeksShortStepsDecodeForward) {
    auto d = open(clip("ten.mp4", {.frames = 300, .gop = 30}));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->next_frame().has_value());
    const std::uint64_t start = d->seeks();
    auto far = d->decode_until(RationalTime{5000, {1000, 1}});
    ASSERT_TRUE(far && *far);
    EXPECT_EQ(index_of(**far), 150);
    EXPECT_EQ(d->seeks(), start + 1) << "5 s ahead is past the 1-s window";
    auto near = d->decode_until(RationalTime{5500, {1000, 1}});
    ASSERT_TRUE(near && *near);
    EXPECT_EQ(index_of(**near), 165);
    EXPECT_EQ(d->seeks(), start + 1) << "0.5 s ahead decodes forward";
}

TEST_F(VideoFiles, FrameAtAFewFramesPastTheEndStillAnswers) {
    auto d = open(clip("two.mp4", {.frames = 60}));
    ASSERT_NE(d, nullptr);
    auto past = d->decode_until(frame_time(62));
    ASSERT_TRUE(past.has_value());
    EXPECT_FALSE(*past) << "decode_until has no frame past the end";
    auto near = d->frame_at(frame_time(59 + 3));
    ASSERT_TRUE(near.has_value()) << near.error().message();
    ASSERT_TRUE(*near);
    EXPECT_GE(index_of(**near).value_or(-1), 45);
    auto far = d->frame_at(frame_time(59 + 20));
    ASSERT_TRUE(far.has_value());
    EXPECT_FALSE(*far);
}

TEST_F(VideoFiles, OtherPixelFormatsComeOutAsNv12WithChromaRowsRoundedUp) {
    const fs::path p = ffmpeg("odd.mkv", "-f lavfi -i color=c=red:s=64x46:d=0.2 -vf format=yuv444p,crop=64:45:0:0 -c:v ffv1");
    auto d = open(p);
    ASSERT_NE(d, nullptr);
    auto f = d->next_frame();
    ASSERT_TRUE(f && *f);
    EXPECT_EQ((*f)->pixel_format, decoder::PixelFormat::Nv12);
    const auto& planes = *(*f)->planes();
    ASSERT_EQ(planes.size(), 2U);
    EXPECT_EQ(planes[0].rows, 45U);
    EXPECT_EQ(planes[1].rows, 23U);
    EXPECT_GE(planes[1].data.size(), planes[1].stride * 23);
}

TEST_F(VideoFiles, StreamInfoReadsRotationColourAndRate) {
    struct Case {
        ClipSpec spec;
        std::uint8_t rotation;
    };
    const Case cases[] = {
        {{.frames = 3, .rotation_degrees = 90, .bt709_tags = true}, 1},
        {{.frames = 3, .rotation_degrees = 180}, 2},
        {{.frames = 3, .rotation_degrees = 270}, 3},
        {{.frames = 3}, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        auto d = open(clip("r" + std::to_string(i++) + ".mp4", c.spec));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->info().rotation, c.rotation) << c.spec.rotation_degrees;
        EXPECT_EQ(d->info().color, decoder::VideoColor{}) << "tagged or unspecified both read BT.709";
        EXPECT_EQ(d->info().width, 64U);
        auto f = d->next_frame();
        ASSERT_TRUE(f && *f);
        EXPECT_EQ((*f)->rotation, c.rotation);
        EXPECT_EQ((*f)->pts, (RationalTime{0, {10'000'000, 1}}));
    }
}

TEST_F(VideoFiles, OpenErrorsNameWhatWentWrong) {
    {
        std::ofstream text(dir_ / "notes.txt");
        for (int i = 0; i < 400; ++i) text << "a line of plain text that is not media at all " << i << "\n";
    }
    const fs::path wav = ffmpeg("tone.wav", "-f lavfi -i sine=d=0.3 -c:a pcm_s16le");
    struct Case {
        fs::path path;
        MediaError expected;
    };
    const Case cases[] = {
        {dir_ / "notes.txt", {MediaError::Kind::Unsupported, "FFmpeg does not recognize this container format"}},
        {dir_ / "missing.mp4", {MediaError::Kind::Open, "open failed (No such file or directory)"}},
        {wav, {MediaError::Kind::Open, "no video stream"}},
        {dir_ / "bad-\xff.mp4", {MediaError::Kind::Open, "path is not valid UTF-8"}},
    };
    for (const Case& c : cases) {
        auto d = decoder::ffmpeg::open_video(c.path, decoder::FrameLocation::Cpu);
        ASSERT_FALSE(d.has_value()) << c.path;
        EXPECT_EQ(d.error(), c.expected) << c.path;
    }
}

// Every message of the two decoder loggers, kept in memory.
std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> capture_decoder_logs() {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    sink->set_pattern("%n %l %v");
    for (const char* name : {"tarvine_decoder::ffmpeg", "tarvine_decoder::ffmpeg_vaapi"}) {
        auto logger = std::make_shared<spdlog::logger>(name, sink);
        logger->set_level(spdlog::level::trace);
        spdlog::register_logger(logger);
    }
    return sink;
}

TEST_F(VideoFiles, GpuDecoderFallsBackToCpuPlanesAndSaysSoOnce) {
    auto sink = capture_decoder_logs();
    const fs::path p = clip("two.mp4", {.frames = 10});
    for (int open_count = 0; open_count < 2; ++open_count) {
        auto d = open(p, decoder::FrameLocation::Gpu);
        ASSERT_NE(d, nullptr);
        for (int k = 0; k < 3; ++k) {
            auto f = d->next_frame();
            ASSERT_TRUE(f && *f);
            EXPECT_TRUE((*f)->on_cpu());
        }
    }
    const std::vector<std::string> lines = sink->last_formatted();
    const std::string opened = "tarvine_decoder::ffmpeg info opened video decoder path=" + p.string() +
                               " hardware=false mode=Gpu width=64 height=48";
    const std::string no_device =
        "tarvine_decoder::ffmpeg_vaapi warning no VA-API decode device; FFmpeg will decode in software error=";
    const std::string fallback =
        "tarvine_decoder::ffmpeg info zero-copy GPU output unavailable; delivering CPU planes "
        "error=unsupported: decoder is on the software path";
    int opened_n = 0;
    int device_n = 0;
    int fallback_n = 0;
    for (const std::string& l : lines) {
        opened_n += l.starts_with(opened) ? 1 : 0;
        device_n += l.starts_with(no_device) ? 1 : 0;
        fallback_n += l.starts_with(fallback) ? 1 : 0;
    }
    EXPECT_EQ(opened_n, 2);
    EXPECT_EQ(device_n, 1) << "the device is tried once per process";
    EXPECT_EQ(fallback_n, 2) << "once per decoder";
}

}  // namespace
