#include "tarvine/render/export.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fake_source.hpp"
#include "tarvine/decoder/frame.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/resolve.hpp"

namespace {

namespace models = tarvine::models;
namespace ex = tarvine::render::export_;
namespace stdfs = std::filesystem;
using tarvine::core::EncodeError;
using tarvine::core::MediaError;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::core::RgbaImage;
using tarvine::engine::RenderError;
using tarvine::render::MixSources;
using tarvine::render::testing::FakeSource;

// A project of `ticks` ticks at `rate`: a solid colour and, with `sound`, an
// audio clip of the same length.
models::Project project(Rational rate, std::int64_t ticks, bool sound) {
    auto p = *models::Project::make("export", rate);
    auto sticker = *p.timeline.push_track(
        models::Track::make(*models::TrackId::next(), models::TrackKind::Sticker, "S"));
    (void)*p.add_generated_clip(sticker, models::generator::SolidColor{{10, 20, 30, 255}},
                                {{0, rate}, {ticks, rate}});
    if (sound) {
        auto audio = *p.timeline.push_track(
            models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A"));
        models::MediaSource m;
        m.id = *models::MediaId::next();
        m.path = "tone.wav";
        m.frame_rate = rate;
        m.duration = {ticks, rate};
        m.has_audio = true;
        p.add_media(m);
        auto clip = models::Clip::make(*models::ClipId::next(),
                                       models::clip_source::Media{m.id, {{0, rate}, {ticks, rate}}},
                                       {{0, rate}, {ticks, rate}});
        (void)*p.timeline.insert_clip(audio, std::move(clip));
    }
    return p;
}

MixSources quiet_sources() {
    MixSources s;
    s.open = [](const stdfs::path&, std::uint32_t, std::uint16_t)
        -> std::expected<tarvine::decoder::AudioDecoderPtr, MediaError> {
        return std::make_unique<FakeSource>([](std::int64_t, std::size_t) { return 0.25F; }, 1 << 30);
    };
    return s;
}

class FakeRenderer final : public ex::ExportRenderer {
public:
    std::expected<RgbaImage, RenderError> render_export_frame(const models::Project& p,
                                                              RationalTime at) override {
        const auto [w, h] = tarvine::render::resolve::canvas_size(p);
        calls.push_back("canvas " + std::to_string(at.value));
        return frame(at, w, h);
    }
    std::expected<RgbaImage, RenderError> render_export_frame_fitted(const models::Project&, RationalTime at,
                                                                     std::uint32_t w, std::uint32_t h) override {
        calls.push_back("fitted " + std::to_string(at.value) + " " + std::to_string(w) + "x" + std::to_string(h));
        return frame(at, w, h);
    }
    bool motion_blur() const override { return blur; }
    void set_motion_blur(bool on) override { blur = on; }

    std::expected<RgbaImage, RenderError> frame(RationalTime at, std::uint32_t w, std::uint32_t h) {
        blur_while_rendering = blur_while_rendering && blur;
        if (fail_at && at.value == *fail_at) {
            return std::unexpected(RenderError{RenderError::Unsupported{"broken frame"}});
        }
        auto img = RgbaImage::make(w, h);
        for (std::size_t i = 0; i < img.data.size(); i += 4) img.data[i + 3] = 255;
        return img;
    }

    std::vector<std::string> calls;
    bool blur = false;
    bool blur_while_rendering = true;
    std::optional<std::int64_t> fail_at;
};

class FakeEncoder final : public tarvine::encoder::VideoEncoder {
public:
    std::expected<void, EncodeError> write_frame(const tarvine::decoder::DecodedFrame& f) override {
        frames.push_back({f.visible.width, f.visible.height});
        if (fail_frame && frames.size() == *fail_frame) {
            return std::unexpected(EncodeError{EncodeError::Kind::Encode, "disk on fire"});
        }
        return {};
    }
    std::expected<void, EncodeError> write_audio(std::span<const float> s, RationalTime start) override {
        audio.push_back({start.value, s.size() / 2});
        EXPECT_EQ(start.rate, (Rational{48000, 1}));
        if (refuse_audio_after && audio.size() > *refuse_audio_after) {
            return std::unexpected(EncodeError{EncodeError::Kind::Unsupported, "no sound here"});
        }
        return {};
    }
    std::expected<void, EncodeError> finish() override {
        ++finishes;
        return {};
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    std::vector<std::pair<std::int64_t, std::size_t>> audio;  // start, frames
    std::optional<std::size_t> refuse_audio_after;
    std::optional<std::size_t> fail_frame;
    int finishes = 0;
};

const ex::Progress go_on = [](std::uint64_t, std::uint64_t) { return true; };

TEST(ExportRules, SizesFrameCountsAndAudioBlocks) {
    struct Size {
        std::uint32_t in, out;
    };
    for (const auto& c : {Size{0, 2}, Size{1, 2}, Size{2, 2}, Size{3, 2}, Size{5, 4}, Size{1081, 1080}, Size{1921, 1920}}) {
        EXPECT_EQ(ex::even_dimensions({c.in, c.in, {30, 1}}), (ex::ExportSettings{c.out, c.out, {30, 1}})) << c.in;
    }

    struct Count {
        RationalTime duration;
        Rational rate;
        std::uint64_t frames;
    };
    for (const auto& c : {Count{{10, {24, 1}}, {30, 1}, 13}, Count{{90, {30, 1}}, {60, 1}, 180},
                          Count{{90, {30, 1}}, {30, 1}, 90}, Count{{90, {30, 1}}, {0, 1}, 0},
                          Count{{-4, {30, 1}}, {25, 1}, 0}, Count{{300, {30000, 1001}}, {30, 1}, 300}}) {
        EXPECT_EQ(ex::frame_count(c.duration, c.rate), c.frames) << c.duration << " at " << c.rate;
    }

    // 8008 sample frames every 5 frames at 30000/1001, without gaps.
    std::int64_t expected_start = 0;
    const std::int64_t sizes[] = {1601, 1602, 1601, 1602, 1602, 1601};
    for (std::uint64_t v = 0; v < 6; ++v) {
        const auto [start, end] = ex::audio_samples_of_frame(v, {30000, 1001});
        EXPECT_EQ(start, expected_start) << v;
        EXPECT_EQ(end - start, sizes[v]) << v;
        expected_start = end;
    }
    EXPECT_EQ(ex::audio_samples_of_frame(7, {30, 1}), (std::pair<std::int64_t, std::int64_t>{11200, 12800}));
}

TEST(ExportLoop, RendersEncodesAndMixesEveryFrame) {
    const auto p = project({30000, 1001}, 5, true);
    FakeRenderer renderer;
    FakeEncoder encoder;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    auto n = ex::encode_frames(renderer, p, encoder, {1920, 1080, {30000, 1001}},
                               [&](std::uint64_t v, std::uint64_t t) {
                                   progress.push_back({v, t});
                                   return true;
                               },
                               quiet_sources());
    ASSERT_TRUE(n.has_value()) << n.error().message();
    EXPECT_EQ(*n, 5U);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"canvas 0", "canvas 1", "canvas 2", "canvas 3", "canvas 4"}));
    EXPECT_EQ(encoder.audio, (std::vector<std::pair<std::int64_t, std::size_t>>{
                                 {0, 1601}, {1601, 1602}, {3203, 1601}, {4804, 1602}, {6406, 1602}}));
    EXPECT_EQ(progress.back(), (std::pair<std::uint64_t, std::uint64_t>{5, 5}));
    EXPECT_EQ(progress.size(), 6U);
    EXPECT_EQ(encoder.finishes, 1);
    EXPECT_TRUE(renderer.blur_while_rendering);
    EXPECT_FALSE(renderer.blur);
}

TEST(ExportLoop, AnotherSizeRendersFittedFrames) {
    const auto p = project({24, 1}, 10, false);
    FakeRenderer renderer;
    FakeEncoder encoder;
    const auto settings = ex::even_dimensions({1281, 721, {30, 1}});
    auto n = ex::encode_frames(renderer, p, encoder, settings, go_on);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, 13U);
    EXPECT_EQ(renderer.calls.front(), "fitted 0 1280x720");
    EXPECT_EQ(renderer.calls.back(), "fitted 12 1280x720");
    EXPECT_TRUE(encoder.audio.empty());
}

TEST(ExportLoop, AudioRefusedAsUnsupportedIsDroppedFromThenOn) {
    const auto p = project({30, 1}, 6, true);
    FakeRenderer renderer;
    FakeEncoder encoder;
    encoder.refuse_audio_after = 2;
    auto n = ex::encode_frames(renderer, p, encoder, {1920, 1080, {30, 1}}, go_on, quiet_sources());
    ASSERT_TRUE(n.has_value()) << n.error().message();
    EXPECT_EQ(encoder.frames.size(), 6U);
    EXPECT_EQ(encoder.audio.size(), 3U);
}

TEST(ExportLoop, EveryWayOutRestoresMotionBlur) {
    struct Case {
        std::string name;
        std::function<void(FakeRenderer&, FakeEncoder&)> arrange;
        ex::Progress progress;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"success", [](FakeRenderer&, FakeEncoder&) {}, go_on, std::nullopt},
        {"cancel at frame 0", [](FakeRenderer&, FakeEncoder&) {},
         [](std::uint64_t, std::uint64_t) { return false; }, "export cancelled"},
        {"cancel at frame 3", [](FakeRenderer&, FakeEncoder&) {},
         [](std::uint64_t v, std::uint64_t) { return v < 3; }, "export cancelled"},
        {"render error", [](FakeRenderer& r, FakeEncoder&) { r.fail_at = 2; }, go_on, "unsupported: broken frame"},
        {"encode error", [](FakeRenderer&, FakeEncoder& e) { e.fail_frame = 4; }, go_on,
         "encode error: encode failed: disk on fire"},
    };
    for (bool blur_before : {false, true}) {
        for (const auto& c : cases) {
            const auto p = project({30, 1}, 6, false);
            FakeRenderer renderer;
            renderer.blur = blur_before;
            FakeEncoder encoder;
            c.arrange(renderer, encoder);
            auto n = ex::encode_frames(renderer, p, encoder, {1920, 1080, {30, 1}}, c.progress);
            if (c.error) {
                ASSERT_FALSE(n.has_value()) << c.name;
                EXPECT_EQ(n.error().message(), *c.error) << c.name;
                EXPECT_EQ(encoder.finishes, 0) << c.name;
            } else {
                EXPECT_TRUE(n.has_value()) << c.name;
            }
            EXPECT_EQ(renderer.blur, blur_before) << c.name;
            EXPECT_TRUE(renderer.blur_while_rendering) << c.name;
        }
    }
    // Cancelled before the first frame: nothing was rendered.
    const auto p = project({30, 1}, 6, false);
    FakeRenderer renderer;
    FakeEncoder encoder;
    (void)ex::encode_frames(renderer, p, encoder, {1920, 1080, {30, 1}},
                            [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_TRUE(renderer.calls.empty());
}

TEST(ExportLoop, AnEmptyTimelineFinishesAtOnce) {
    auto p = *models::Project::make("empty", {30, 1});
    FakeRenderer renderer;
    FakeEncoder encoder;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    auto n = ex::encode_frames(renderer, p, encoder, {1920, 1080, {30, 1}}, [&](std::uint64_t v, std::uint64_t t) {
        progress.push_back({v, t});
        return true;
    });
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(*n, 0U);
    EXPECT_EQ(encoder.finishes, 1);
    EXPECT_EQ(progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}}));
}

// The whole export into real files, with the real encoder and staging.
class ExportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (stdfs::temp_directory_path() / "tarvine-export-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }
    static std::string read(const stdfs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(stdfs::directory_iterator(dir_), stdfs::directory_iterator()));
    }
    stdfs::path dir_;
};

TEST_F(ExportFiles, CancelledOrFailedExportsLeaveTheOldFile) {
    const auto p = project({30, 1}, 20, true);
    const stdfs::path dest = dir_ / "out.mp4";
    std::ofstream(dest) << "the previous export";
    for (std::uint64_t cancel_at : {0U, 10U}) {
        FakeRenderer renderer;
        auto n = ex::run_export(renderer, p, dest, {64, 32, {30, 1}},
                                [&](std::uint64_t v, std::uint64_t) { return v < cancel_at; }, quiet_sources());
        ASSERT_FALSE(n.has_value());
        EXPECT_EQ(n.error().message(), "export cancelled");
        EXPECT_EQ(read(dest), "the previous export");
        EXPECT_EQ(entries(), 1U);
    }

    FakeRenderer renderer;
    auto n = ex::run_export(renderer, p, dest, {63, 33, {30, 1}}, go_on, quiet_sources());
    ASSERT_TRUE(n.has_value()) << n.error().message();
    EXPECT_EQ(*n, 20U);
    EXPECT_EQ(entries(), 1U);
    EXPECT_EQ(read(dest).substr(4, 4), "ftyp");
    EXPECT_EQ(renderer.calls.front(), "fitted 0 62x32");
}

TEST_F(ExportFiles, RefusesToOverwriteTheProjectsOwnMedia) {
    auto p = project({30, 1}, 5, false);
    const stdfs::path media = dir_ / "clip.mp4";
    std::ofstream(media) << "source media";
    models::MediaSource m;
    m.id = *models::MediaId::next();
    m.path = media;
    p.add_media(m);
    stdfs::create_hard_link(media, dir_ / "hardlink.mp4");
    for (const auto& dest : {media, dir_ / "hardlink.mp4"}) {
        FakeRenderer renderer;
        auto n = ex::run_export(renderer, p, dest, {64, 32, {30, 1}}, go_on);
        ASSERT_FALSE(n.has_value());
        EXPECT_EQ(n.error().message(), "i/o error: export destination is a media file of this project");
        EXPECT_TRUE(renderer.calls.empty());
    }
    EXPECT_EQ(read(media), "source media");
    EXPECT_EQ(entries(), 2U);
}

}  // namespace
