#include <gtest/gtest.h>

#include "preview_worker/edit_helpers.hpp"
#include "test_support.hpp"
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

}  // namespace

// The real renderer on lavapipe behind the worker: a burst of frame requests
// over one solid-colour clip shows one frame read back from the device, and
// the settle render follows.
TEST(PreviewWorkerOnLavapipe, ABurstShowsOneDeviceFrameThenTheSettleRender) {
    SteppedWorker w(render::renderer_factory());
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
    EXPECT_EQ(shown.width, 1440u);
    EXPECT_EQ(shown.height, 810u);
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
