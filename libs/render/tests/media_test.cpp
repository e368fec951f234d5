// Video and still items through the media cache, on lavapipe, with media the
// tests make themselves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../src/media_cache.hpp"
#include "tarvine/decoder/still.hpp"
#include "tarvine/decoder/video.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/renderer.hpp"
#include "test_media.hpp"

namespace tarvine::render {
namespace {

namespace fs = std::filesystem;
constexpr core::Rational kNtsc{30000, 1001};

class MediaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tarvine-media-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path clip(const std::string& name, const test_media::ClipSpec& spec) {
        auto r = test_media::write_clip(dir_ / name, spec);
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

// A project at `rate` with one video track per entry of `clips`: media and
// the source frame each clip starts at, all clips starting at 0.
struct Timeline {
    models::Project project;
    std::vector<models::MediaId> media;

    explicit Timeline(core::Rational rate) : project(*models::Project::make("media", rate)) {}

    models::MediaId add_media(const fs::path& path, std::uint32_t w, std::uint32_t h, bool image = false) {
        const models::MediaId id = *models::MediaId::next();
        project.add_media(models::MediaSource{id, path, w, h, project.timeline.frame_rate,
                                              {600, project.timeline.frame_rate}, false, image});
        media.push_back(id);
        return id;
    }

    void add_clip(models::MediaId m, std::int64_t source_start, std::int64_t len) {
        const core::Rational rate = project.timeline.frame_rate;
        const models::TrackId t = *models::TrackId::next();
        (void)*project.timeline.push_track(models::Track::make(t, models::TrackKind::Video, "v"));
        auto c = models::Clip::make(*models::ClipId::next(),
                                    models::clip_source::Media{m, {{source_start, rate}, {len, rate}}},
                                    {{0, rate}, {len, rate}});
        (void)*project.timeline.insert_clip(t, std::move(c));
    }
};

std::array<std::uint8_t, 4> pixel(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

::testing::AssertionResult near_rgb(const std::array<std::uint8_t, 4>& got, const std::array<std::uint8_t, 3>& want,
                                    int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - want[c]) > tolerance) {
            return ::testing::AssertionFailure() << "got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                                                 << " want " << int(want[0]) << "," << int(want[1]) << ","
                                                 << int(want[2]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Records every decoder the renderer opens, and opens the real one.
struct OpenLog {
    std::vector<std::pair<fs::path, decoder::FrameLocation>> opens;
    VideoOpener opener() {
        return [this](const fs::path& p, decoder::FrameLocation l) {
            opens.emplace_back(p, l);
            return decoder::ffmpeg::open_video(p, l);
        };
    }
};

TEST_F(MediaFiles, ImportedClipShowsFrameKAtTheCanvasCentreForEveryK) {
    install_media_prober();
    const fs::path path = clip("count.mp4", {.frames = 60});
    auto project = *models::Project::make("e2e", kNtsc);
    const models::TrackId track = *models::TrackId::next();
    (void)*project.timeline.push_track(models::Track::make(track, models::TrackKind::Video, "v"));
    auto e = engine::Engine::create(8, project, renderer_factory());
    ASSERT_TRUE(e.has_value()) << e.error().message();
    auto imported = e->apply(engine::action::ImportMedia{path});
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    const models::MediaId media = std::get<engine::outcome::Imported>(*imported).media;
    const models::MediaSource& item = *e->project().find_media(media);
    EXPECT_EQ(item.width, 64U);
    EXPECT_EQ(item.frame_rate, kNtsc);
    EXPECT_EQ(item.duration, (core::RationalTime{60, kNtsc}));
    auto added = e->apply(engine::action::AddClip{track, media, {{0, kNtsc}, {60, kNtsc}}, {0, kNtsc}});
    ASSERT_TRUE(added.has_value()) << added.error().message();
    for (int k = 0; k < 60; ++k) {
        auto img = e->render_preview_frame({k, kNtsc}, 64, 48);
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near_rgb(pixel(*img, img->width / 2, img->height / 2), test_media::rgb_of(k), 3)) << "frame " << k;
    }
}

TEST_F(MediaFiles, TurnedClipMatchesFfmpegsAutorotatedDecode) {
    const fs::path path =
        clip("turned.mp4", {.width = 64, .height = 48, .frames = 1, .rotation_degrees = 90, .asymmetric = true,
                            .bt709_tags = true});
    // FFmpeg's own reading of the file, turned upright, with BT.709 limited-range colour.
    const fs::path raw = dir_ / "reference.rgba";
    const std::string cmd = "ffmpeg -v error -y -i '" + path.string() +
                            "' -frames:v 1 -vf scale=in_color_matrix=bt709:in_range=tv:flags=bilinear,format=rgba "
                            "-f rawvideo '" + raw.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::uint8_t> ref(48 * 64 * 4);
    {
        std::FILE* f = std::fopen(raw.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(ref.data(), 1, ref.size(), f), ref.size());
        std::fclose(f);
    }
    Timeline tl(kNtsc);
    tl.add_clip(tl.add_media(path, 48, 64), 0, 1);
    auto r = make_renderer();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    auto img = (*r)->render_frame(tl.project, {0, kNtsc}, 48, 64, {});
    ASSERT_TRUE(img.has_value()) << img.error().message();
    ASSERT_EQ(img->width, 48U);
    ASSERT_EQ(img->height, 64U);
    double se = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(img->data[i]) - double(ref[i]);
        se += d * d;
    }
    const double mse = se / (48.0 * 64.0 * 3.0);
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
    EXPECT_GE(psnr, 40.0);
}

TEST_F(MediaFiles, PngStillShowsItsPixels) {
    const fs::path png = ffmpeg("still.png", "-f lavfi -i color=c=0x3366CC:s=40x20 -frames:v 1 -pix_fmt rgb24");
    auto decoded = decoder::load_still(png);
    ASSERT_TRUE(decoded.has_value());
    const auto p = pixel(*decoded, 0, 0);
    Timeline tl({30, 1});
    tl.add_clip(tl.add_media(png, 40, 20, true), 0, 30);
    auto r = make_renderer();
    ASSERT_TRUE(r.has_value());
    for (int k : {0, 10}) {
        auto img = (*r)->render_frame(tl.project, {k, {30, 1}}, 40, 20, {});
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near_rgb(pixel(*img, 20, 10), {p[0], p[1], p[2]}, 1));
        EXPECT_TRUE(near_rgb(pixel(*img, 1, 1), {p[0], p[1], p[2]}, 1));
    }
}

TEST_F(MediaFiles, OneVideoTwiceInAFrameOpensTwoSlotsReusedNextFrame) {
    const fs::path path = clip("count.mp4", {.frames = 60});
    Timeline tl(kNtsc);
    const models::MediaId m = tl.add_media(path, 64, 48);
    tl.add_clip(m, 0, 30);
    tl.add_clip(m, 20, 30);  // drawn on top: frame 20 onwards
    OpenLog log;
    auto r = testing::make_renderer(log.opener());
    ASSERT_TRUE(r.has_value());
    for (int k = 0; k < 3; ++k) {
        auto img = (*r)->render_frame(tl.project, {k, kNtsc}, 64, 48, {});
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near_rgb(pixel(*img, 32, 24), test_media::rgb_of(20 + k), 3)) << k;
    }
    ASSERT_EQ(log.opens.size(), 2U) << "one decoder per slot, kept across frames";
    EXPECT_EQ(log.opens[0].second, decoder::FrameLocation::Gpu);
}

// A decoder that hands out GPU surfaces while asked for them, CPU planes of
// one flat colour otherwise.
class SurfaceDecoder final : public decoder::VideoDecoder {
public:
    explicit SurfaceDecoder(decoder::FrameLocation l) : location_(l) {
        info_.coded_width = info_.width = 16;
        info_.coded_height = info_.height = 16;
    }
    const decoder::VideoStreamInfo& info() const override { return info_; }
    std::expected<void, core::MediaError> seek(core::RationalTime) override { return {}; }
    std::expected<std::optional<decoder::DecodedFrame>, core::MediaError> next_frame() override {
        decoder::DecodedFrame f;
        f.coded_width = f.coded_height = 16;
        f.visible = {0, 0, 16, 16};
        f.pixel_format = decoder::PixelFormat::Nv12;
        if (location_ == decoder::FrameLocation::Gpu) {
            f.storage = decoder::NativeSurface{&surface_, {nullptr, [](void*) {}}, decoder::NativeSurfaceKind::DmaBuf};
        } else {
            const test_media::Yuv c = test_media::colour_of(5);
            std::vector<decoder::Plane> planes;
            planes.push_back({std::vector<std::uint8_t>(16 * 16, c.y), 16, 16});
            std::vector<std::uint8_t> uv(16 * 8);
            for (std::size_t i = 0; i < uv.size(); i += 2) {
                uv[i] = c.u;
                uv[i + 1] = c.v;
            }
            planes.push_back({std::move(uv), 16, 8});
            f.storage = std::move(planes);
        }
        return std::optional<decoder::DecodedFrame>{std::move(f)};
    }
    std::expected<std::optional<decoder::DecodedFrame>, core::MediaError> decode_until(core::RationalTime) override {
        return next_frame();
    }
    std::expected<std::optional<decoder::DecodedFrame>, core::MediaError> frame_at(core::RationalTime) override {
        return next_frame();
    }

private:
    decoder::FrameLocation location_;
    decoder::VideoStreamInfo info_;
    decoder::SharedDmaBufSurface surface_;
};

TEST_F(MediaFiles, GpuSurfacesTheCompositorCannotImportRetryOnceWithCpuFrames) {
    Timeline tl({30, 1});
    tl.add_clip(tl.add_media("/virtual/clip.mp4", 16, 16), 0, 30);
    std::vector<decoder::FrameLocation> opened;
    auto r = testing::make_renderer([&](const fs::path&, decoder::FrameLocation l)
                                        -> std::expected<decoder::VideoDecoderPtr, core::MediaError> {
        opened.push_back(l);
        return std::make_unique<SurfaceDecoder>(l);
    });
    ASSERT_TRUE(r.has_value());
    for (int k = 0; k < 2; ++k) {
        auto img = (*r)->render_frame(tl.project, {k, {30, 1}}, 16, 16, {});
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near_rgb(pixel(*img, 8, 8), test_media::rgb_of(5), 3));
    }
    EXPECT_EQ(opened, (std::vector{decoder::FrameLocation::Gpu, decoder::FrameLocation::Cpu}))
        << "one retry, then CPU frames for good";
}

TEST_F(MediaFiles, CacheErrorsProxiesAndInvalidation) {
    const fs::path main = clip("main.mp4", {.rate_num = 30, .rate_den = 1, .frames = 30});
    const fs::path proxy = clip("proxy.mp4", {.rate_num = 30, .rate_den = 1, .frames = 30});
    const fs::path png = ffmpeg("still.png", "-f lavfi -i color=c=red:s=8x8 -frames:v 1");
    Timeline tl({30, 1});
    const models::MediaId video = tl.add_media(main, 64, 48);
    const models::MediaId still = tl.add_media(png, 8, 8, true);
    OpenLog log;
    MediaCache cache(log.opener());

    const models::MediaId missing{7};
    auto absent = cache.video_frame(tl.project, missing, 0, {0, {30, 1}}, false);
    ASSERT_FALSE(absent.has_value());
    EXPECT_EQ(absent.error().message(), "media MediaId(7) is not in the project media pool");
    EXPECT_EQ(cache.decoder_count(), 0U);

    // 29 is the last frame; 3 past still answers, 20 past does not.
    ASSERT_TRUE(cache.video_frame(tl.project, video, 0, {32, {30, 1}}, false).has_value());
    auto far = cache.video_frame(tl.project, video, 0, {49, {30, 1}}, false);
    ASSERT_FALSE(far.has_value());
    EXPECT_EQ(far.error().message(), "no frame available for media MediaId(" + std::to_string(video.value) +
                                         ") at RationalTime { value: 49, rate: Rational { num: 30, den: 1 } }");

    const auto opens_of = [&](const fs::path& p) {
        return std::count_if(log.opens.begin(), log.opens.end(), [&](const auto& o) { return o.first == p; });
    };
    cache.bind_proxy(video, proxy);
    ASSERT_TRUE(cache.video_frame(tl.project, video, 0, {1, {30, 1}}, false).has_value());
    EXPECT_EQ(opens_of(proxy), 1) << "binding reopens on the proxy";
    cache.set_use_proxies(true);
    ASSERT_TRUE(cache.video_frame(tl.project, video, 0, {2, {30, 1}}, false).has_value());
    EXPECT_EQ(log.opens.size(), 2U) << "an unchanged switch keeps the decoder";
    cache.set_use_proxies(false);
    ASSERT_TRUE(cache.video_frame(tl.project, video, 0, {3, {30, 1}}, false).has_value());
    EXPECT_EQ(opens_of(main), 2) << "without proxies the media file itself";
    cache.set_use_proxies(true);
    cache.unbind_proxy(video);
    ASSERT_TRUE(cache.video_frame(tl.project, video, 0, {4, {30, 1}}, false).has_value());
    EXPECT_EQ(opens_of(proxy), 1);
    EXPECT_EQ(opens_of(main), 3);

    auto img = cache.still_image(tl.project, still);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ((*img)->width, 8U);
    EXPECT_EQ(cache.still_count(), 1U);
    cache.invalidate(video);
    cache.invalidate(still);
    EXPECT_EQ(cache.decoder_count(), 0U);
    EXPECT_EQ(cache.still_count(), 0U);
}

}  // namespace
}  // namespace tarvine::render
