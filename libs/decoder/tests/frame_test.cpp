#include <gtest/gtest.h>

#include <type_traits>

#include "tarvine/decoder/frame.hpp"

namespace tarvine::decoder {
namespace {

TEST(QuarterTurns, FromStreamAngles) {
    struct Case {
        std::int64_t degrees;
        std::uint8_t turns;
    };
    for (const Case& c : {Case{0, 0}, Case{90, 1}, Case{180, 2}, Case{270, 3}, Case{360, 0},
                          Case{450, 1}, Case{-90, 3}, Case{-270, 1}, Case{45, 0}, Case{91, 0}}) {
        EXPECT_EQ(quarter_turns_from_degrees(c.degrees), c.turns) << c.degrees;
    }
}

TEST(DecodedFrame, MovesItsPlanesAndCannotBeCopied) {
    static_assert(!std::is_copy_constructible_v<DecodedFrame>);
    DecodedFrame f;
    f.storage = std::vector<Plane>{Plane{std::vector<std::uint8_t>(64, 7), 8, 8}};
    f.pixel_format = PixelFormat::Rgba8;
    DecodedFrame g = std::move(f);
    ASSERT_NE(g.planes(), nullptr);
    EXPECT_EQ(g.planes()->at(0).data.size(), 64U);
    EXPECT_EQ(to_string(g.pixel_format), "Rgba8");
}

TEST(DecodedFrame, SurfaceOwnerIsReleasedWithTheFrame) {
    static int released = 0;
    {
        auto* desc = new SharedDmaBufSurface{};
        DecodedFrame f;
        f.storage = NativeSurface{desc, SurfaceOwner{desc, [](void* p) {
                                                         ++released;
                                                         delete static_cast<SharedDmaBufSurface*>(p);
                                                     }},
                                  NativeSurfaceKind::DmaBuf};
        DecodedFrame moved = std::move(f);
        EXPECT_FALSE(moved.on_cpu());
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace tarvine::decoder
