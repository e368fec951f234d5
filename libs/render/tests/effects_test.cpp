// Transitions, adjustment layers, LUTs and path shapes through the renderer,
// read back from lavapipe.

#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "tarvine/engine/engine.hpp"
#include "tarvine/render/renderer.hpp"

namespace tarvine::render {
namespace {

namespace gen = models::generator;
constexpr core::Rational kRate{30, 1};

std::array<int, 4> at(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

::testing::AssertionResult near(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y,
                                std::array<int, 4> want, int tol = 1) {
    const auto got = at(img, x, y);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > tol) {
            return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << got[0] << ", " << got[1]
                                                 << ", " << got[2] << ", " << got[3];
        }
    }
    return ::testing::AssertionSuccess();
}

struct Scene {
    models::Project project = *models::Project::make("effects", kRate);

    models::TrackId track(models::TrackKind kind = models::TrackKind::Video) {
        const models::TrackId t = *models::TrackId::next();
        (void)*project.timeline.push_track(models::Track::make(t, kind, "s"));
        return t;
    }
    models::ClipId add(models::TrackId t, models::Generator g, std::int64_t start, std::int64_t length,
                       const std::function<void(models::Clip&)>& tweak = {}) {
        models::Clip c = models::Clip::make(*models::ClipId::next(), std::move(g), {{start, kRate}, {length, kRate}});
        if (tweak) {
            tweak(c);
        }
        return *project.timeline.insert_clip(t, std::move(c));
    }
    models::ClipId add(models::Generator g, const std::function<void(models::Clip&)>& tweak = {}) {
        return add(track(g.track_kind()), std::move(g), 0, 30, tweak);
    }
    engine::Engine engine() {
        auto e = engine::Engine::create(8, project, renderer_factory());
        EXPECT_TRUE(e.has_value()) << (e ? "" : e.error().message());
        return std::move(*e);
    }
};

class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("tarvine_fx_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& name, const std::string& text) const {
        const auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

// A size-2 table whose every grid point maps to `colour` (0..1 values).
std::string constant_cube(float r, float g, float b) {
    std::string text = "LUT_3D_SIZE 2\n";
    for (int i = 0; i < 8; ++i) {
        text += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    }
    return text;
}

std::string inverting_cube() {
    std::string text = "TITLE \"invert\"\nLUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                text += std::to_string(1 - r) + " " + std::to_string(1 - g) + " " + std::to_string(1 - b) + "\n";
            }
        }
    }
    return text;
}

TEST(EffectsGpu, TransitionsMixTheTwoClipsAtTheCut) {
    struct Case {
        const char* id;
        std::array<int, 4> left;   // column 0
        std::array<int, 4> right;  // last column
    };
    const Case cases[] = {
        {"crossfade", {128, 0, 128, 255}, {128, 0, 128, 255}},
        {"dip_to_black", {128, 0, 128, 255}, {128, 0, 128, 255}},  // drawn as a crossfade
        {"wipe_left", {0, 0, 255, 255}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        Scene s;
        const models::TrackId t = s.track(models::Generator{gen::SolidColor{}}.track_kind());
        const models::ClipId red = s.add(t, gen::SolidColor{{255, 0, 0, 255}}, 0, 100);
        s.add(t, gen::SolidColor{{0, 0, 255, 255}}, 100, 100);
        const auto added = s.project.add_transition(red, c.id);
        ASSERT_TRUE(added.has_value()) << c.id << ": " << added.error().message();
        ASSERT_TRUE(s.project.set_transition(red, 10).has_value());
        engine::Engine e = s.engine();
        auto img = e.render_preview_frame({100, kRate}, 64, 36);
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near(*img, 0, 18, c.left)) << c.id;
        EXPECT_TRUE(near(*img, 63, 18, c.right)) << c.id;
        if (std::string_view(c.id) == "wipe_left") {
            // The edge enters at the left: half-way, the left half is the incoming clip.
            EXPECT_TRUE(near(*img, 31, 18, {0, 0, 255, 255}));
            EXPECT_TRUE(near(*img, 32, 18, {255, 0, 0, 255}));
        }
    }
}

TEST(EffectsGpu, AdjustmentLayerRegradesWhatLiesBelow) {
    Scene s;
    s.add(gen::SolidColor{{255, 0, 0, 255}}, [](models::Clip& c) { c.transform.scale = models::Scale2{0.5F, 0.5F}; });
    s.add(gen::Adjustment{}, [](models::Clip& c) { c.adjust.contrast = -1.0F; });
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 64, 36);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    // Inside the red square and on the black background alike.
    EXPECT_TRUE(near(*img, 32, 18, {128, 128, 128, 255}));
    EXPECT_TRUE(near(*img, 1, 1, {128, 128, 128, 255}));
}

TEST(EffectsGpu, ClipLutGradesAtItsIntensity) {
    TempDir dir;
    const std::string invert = dir.write("invert.cube", inverting_cube());
    struct Case {
        float intensity;
        std::array<int, 4> want;
    };
    for (const Case& c : {Case{1.0F, {0, 255, 255, 255}}, Case{0.5F, {128, 128, 128, 255}}}) {
        Scene s;
        s.add(gen::SolidColor{{255, 0, 0, 255}}, [&](models::Clip& clip) {
            clip.lut = models::Lut{invert, c.intensity};
        });
        engine::Engine e = s.engine();
        auto img = e.render_preview_frame({0, kRate}, 64, 36);
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near(*img, 32, 18, c.want)) << c.intensity;
    }
}

TEST(EffectsGpu, EveryLutOfAFrameWithMoreThanTheCacheHoldsIsDrawn) {
    TempDir dir;
    Scene s;
    constexpr int kCount = 33;
    for (int i = 0; i < kCount; ++i) {
        const std::string path = dir.write("c" + std::to_string(i) + ".cube",
                                           constant_cube(static_cast<float>(i) / 64.0F, 0.0F, 1.0F));
        // One column of the canvas each.
        s.add(gen::SolidColor{{255, 255, 255, 255}}, [&, i](models::Clip& c) {
            c.lut = models::Lut{path, 1.0F};
            c.transform.scale = models::Scale2{1.0F / kCount, 1.0F};
            c.transform.position = models::Vec2{(static_cast<float>(i) + 0.5F) / kCount - 0.5F, 0.0F};
        });
    }
    engine::Engine e = s.engine();
    for (int frame = 0; frame < 2; ++frame) {  // filling the cache, then emptying it
        auto img = e.render_preview_frame({frame, kRate}, 33 * 4, 74);
        ASSERT_TRUE(img.has_value()) << img.error().message();
        for (int i = 0; i < kCount; ++i) {
            const int red = static_cast<int>(std::lround(i / 64.0 * 255.0));
            EXPECT_TRUE(near(*img, static_cast<std::uint32_t>(i * 4 + 2), 37, {red, 0, 255, 255}, 2)) << i;
        }
    }
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

TEST(EffectsGpu, BadLutFilesWarnOnceAndTheClipDrawsUngraded) {
    // Registered before the renderer's first use, which then adopts it.
    auto sink = std::make_shared<CaptureSink>();
    auto logger = std::make_shared<spdlog::logger>("tarvine_render::render::media_cache", sink);
    spdlog::register_logger(logger);

    TempDir dir;
    const std::string missing = dir.write("x", "") + ".missing";
    const std::string broken = dir.write("broken.cube", "LUT_3D_SIZE 2\n0 0 0\n");
    const std::string huge = dir.write("huge.cube", std::string((32U << 20U) + 1U, '#'));
    Scene s;
    for (const std::string& path : {missing, broken, huge}) {
        s.add(gen::SolidColor{{255, 0, 0, 255}}, [&](models::Clip& c) { c.lut = models::Lut{path, 1.0F}; });
    }
    engine::Engine e = s.engine();
    for (int i = 0; i < 3; ++i) {
        auto img = e.render_preview_frame({i, kRate}, 64, 36);
        ASSERT_TRUE(img.has_value()) << img.error().message();
        EXPECT_TRUE(near(*img, 32, 18, {255, 0, 0, 255}));
    }
    ASSERT_EQ(sink->lines.size(), 3U);
    EXPECT_EQ(sink->lines[0], "LUT '" + missing + "' failed to read: No such file or directory");
    EXPECT_EQ(sink->lines[1], "LUT '" + broken + "' failed to parse: expected 8 data rows, found 1");
    EXPECT_EQ(sink->lines[2], "LUT '" + huge + "' failed to read: file is larger than 32 MiB");
    spdlog::drop("tarvine_render::render::media_cache");
}

TEST(EffectsGpu, PathClipDrawsItsRasterInPlace) {
    Scene s;
    gen::Shape shape;
    models::ShapePath path;
    // A 200 x 100 unit rectangle, filled green.
    for (auto [x, y] : {std::pair{0.0F, 0.0F}, {200.0F, 0.0F}, {200.0F, 100.0F}, {0.0F, 100.0F}}) {
        path.points.push_back({{x, y}, {x, y}, {x, y}});
    }
    path.closed = true;
    shape.shape = models::shape::Path{path};
    shape.rgba = models::Rgba{0, 255, 0, 255};
    s.add(shape);
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 192, 108);  // a tenth of 1080p
    ASSERT_TRUE(img.has_value()) << img.error().message();
    EXPECT_TRUE(near(*img, 96, 54, {0, 255, 0, 255}));
    EXPECT_TRUE(near(*img, 96 + 8, 54 + 3, {0, 255, 0, 255}));  // inside the 20 x 10 px shape
    EXPECT_TRUE(near(*img, 96 + 14, 54, {0, 0, 0, 255}));       // past its right edge
}

}  // namespace
}  // namespace tarvine::render
