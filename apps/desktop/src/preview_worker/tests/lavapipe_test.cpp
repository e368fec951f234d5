#include <gtest/gtest.h>

#include "preview_worker/edit_helpers.hpp"
#include "test_support.hpp"
#include "tarvine/engine/renderer.hpp"
#include "tarvine/render/renderer.hpp"

using namespace std::chrono_literals;
using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::RecordingFrameTarget;
using desktop::preview_worker::testing::SteppedWorker;

namespace {

std::array<std::uint8_t, 4> pixel(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &img.data[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The real renderer with its stage timings reported as zero. How long a
// composite takes on a loaded machine moves the preview's quality tier, and so
// the frame size; the test is about what the device draws, not how fast.
class UntimedRenderer final : public engine::Renderer {
public:
    explicit UntimedRenderer(engine::RendererPtr inner) : inner_(std::move(inner)) {}

    std::expected<core::RgbaImage, engine::RenderError> render_frame(
        const models::Project& p, core::RationalTime at, std::uint32_t w, std::uint32_t h,
        const engine::LiveOverrides& o) override {
        return inner_->render_frame(p, at, w, h, o);
    }
    std::expected<void, engine::RenderError> render_cached_frame(const models::Project& p,
                                                                 core::RationalTime at, std::uint32_t w,
                                                                 std::uint32_t h,
                                                                 const engine::LiveOverrides& o,
                                                                 bool seek, engine::FrameSink& sink) override {
        return inner_->render_cached_frame(p, at, w, h, o, seek, sink);
    }
    std::expected<void, engine::RenderError> render_idle_frame(const models::Project& p,
                                                               core::RationalTime at,
                                                               const engine::LiveOverrides& o, bool seek,
                                                               engine::FrameSink& sink) override {
        return inner_->render_idle_frame(p, at, o, seek, sink);
    }
    std::expected<std::optional<engine::GestureFrames>, engine::RenderError> render_gesture_frames(
        const models::Project& p, core::RationalTime at, models::ClipId clip, std::uint32_t w,
        std::uint32_t h) override {
        return inner_->render_gesture_frames(p, at, clip, w, h);
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> render_clip_raster(const models::Generator& g,
                                                                              std::uint32_t cw,
                                                                              std::uint32_t ch,
                                                                              std::int64_t tick) override {
        return inner_->render_clip_raster(g, cw, ch, tick);
    }
    std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& p) override {
        return inner_->canvas_size(p);
    }
    void clear_media_caches() override { inner_->clear_media_caches(); }
    void invalidate_media(models::MediaId m) override { inner_->invalidate_media(m); }
    void bind_proxy(models::MediaId m, std::filesystem::path proxy) override {
        inner_->bind_proxy(m, std::move(proxy));
    }
    void unbind_proxy(models::MediaId m) override { inner_->unbind_proxy(m); }
    void clear_proxies() override { inner_->clear_proxies(); }
    void set_use_proxies(bool on) override { inner_->set_use_proxies(on); }
    engine::StageTimings last_stage_timings() const override { return {}; }
    std::expected<std::uint64_t, engine::RenderError> export_project(const models::Project& p,
                                                                     const std::filesystem::path& d) override {
        return inner_->export_project(p, d);
    }

private:
    engine::RendererPtr inner_;
};

engine::RendererFactory untimed_renderer_factory() {
    return [real = render::renderer_factory()]() -> std::expected<engine::RendererPtr, engine::RenderError> {
        auto inner = real();
        if (!inner) return std::unexpected(inner.error());
        return std::make_unique<UntimedRenderer>(std::move(*inner));
    };
}

}  // namespace

// The real renderer on lavapipe behind the worker: a burst of frame requests
// over one solid-colour clip shows one frame read back from the device, and
// the settle render follows.
TEST(PreviewWorkerOnLavapipe, ABurstShowsOneDeviceFrameThenTheSettleRender) {
    SteppedWorker w(untimed_renderer_factory());
    auto& e = w.engine();
    auto track = edit_helpers::ensure_track(e, models::TrackKind::Sticker, 0);
    ASSERT_TRUE(track) << track.error();
    const models::Rgba colour{200, 40, 90, 255};
    ASSERT_TRUE(edit_helpers::add_clip(e, *track, models::Generator(models::generator::SolidColor{colour}), 240, 0));

    w.send(command::SetViewport{3840, 2160});
    w.run();
    ASSERT_EQ(w.target->posts().size(), 1u);

    for (std::int64_t t = 1; t <= 10; ++t) w.send(command::FrameRequest{t * 12});
    w.run();
    auto posts = w.target->posts();
    ASSERT_EQ(posts.size(), 2u);
    const core::RgbaImage& shown = *posts[1].frame;
    // The 16:9 canvas fitted inside the 1440 x 816 bound.
    ASSERT_EQ(shown.width, 1440u);
    ASSERT_EQ(shown.height, 810u);
    ASSERT_TRUE(shown.well_formed());
    for (auto [x, y] : {std::pair{720u, 405u}, std::pair{10u, 10u}, std::pair{1430u, 800u}}) {
        const auto p = pixel(shown, x, y);
        EXPECT_NEAR(p[0], colour.r, 2) << x << "," << y;
        EXPECT_NEAR(p[1], colour.g, 2) << x << "," << y;
        EXPECT_NEAR(p[2], colour.b, 2) << x << "," << y;
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_EQ(w.state().cache.counts().entries, 1u) << "only the viewport's frame: a scrubbed one is not cached";

    w.advance(250ms);
    w.run();
    posts = w.target->posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].frame->width, 1440u);
    EXPECT_EQ(w.state().cache.counts().entries, 2u) << "the settle render is cached";
    EXPECT_EQ(*posts[2].frame, shown);
}
