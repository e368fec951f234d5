// Full-screen passes on the real device (lavapipe in tests): effect chains,
// transitions and canvas passes, read back from small canvases.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "tarvine/compositor/compositor.hpp"
#include "tarvine/compositor/lut.hpp"

namespace tarvine::compositor {
namespace {

class Sink final : public FrameTarget {
public:
    std::span<std::uint8_t> prepare(std::uint32_t w, std::uint32_t h) override {
        width = w;
        pixels.assign(std::size_t{w} * h * 4, 0);
        return pixels;
    }
    [[nodiscard]] std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t i = (std::size_t{y} * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
};

constexpr std::uint32_t kW = 64;
constexpr std::uint32_t kH = 32;

// A bitmap of red and blue columns two pixels wide, over the whole canvas.
core::RgbaImage stripes() {
    core::RgbaImage im = core::RgbaImage::make(kW, kH);
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            std::uint8_t* p = im.data.data() + (std::size_t{y} * kW + x) * 4;
            const bool red = (x / 2) % 2 == 0;
            p[0] = red ? 255 : 0;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    }
    return im;
}

CompositorLayer full(LayerSource source) {
    CompositorLayer l;
    l.source = source;
    l.placement = {kW / 2.0F, kH / 2.0F, static_cast<float>(kW), static_cast<float>(kH), 0.0F, 1.0F};
    return l;
}

class EffectsGpu : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = Compositor::create();
        ASSERT_TRUE(c.has_value()) << c.error().message();
        comp.emplace(std::move(*c));
    }
    Sink render(const std::vector<CompositorItem>& items) {
        Sink sink;
        auto r = comp->render_frame({kW, kH, {0, 0, 0, 255}}, items, sink);
        EXPECT_TRUE(r.has_value()) << r.error().message();
        return sink;
    }
    Sink render_layer(const CompositorLayer& layer) { return render({item::Layer{&layer}}); }
    std::optional<Compositor> comp;
};

TEST_F(EffectsGpu, BlurRadiusBelowOneIsTheIdentityAndAboveSixteenIsSixteen) {
    const core::RgbaImage im = stripes();
    CompositorLayer plain = full(source::Rgba{&im});
    const Sink base = render_layer(plain);
    CompositorLayer blurred = plain;
    blurred.effects = {{"gaussian_blur", {0.6F}}};
    EXPECT_EQ(render_layer(blurred).pixels, base.pixels);

    blurred.effects = {{"gaussian_blur", {16.0F}}};
    const Sink sixteen = render_layer(blurred);
    blurred.effects = {{"gaussian_blur", {40.0F}}};
    EXPECT_EQ(render_layer(blurred).pixels, sixteen.pixels);
    // 33 taps over stripes of period 4: nearly an even mix in the middle.
    const auto mid = sixteen.at(32, 16);
    EXPECT_NEAR(mid[0], 128, 12);
    EXPECT_NEAR(mid[2], 128, 12);
    EXPECT_EQ(mid[3], 255);
    EXPECT_NE(sixteen.pixels, base.pixels);
}

TEST_F(EffectsGpu, EffectProgramsOnASolid) {
    const CompositorLayer solid = full(source::Solid{{200, 100, 50, 255}});
    struct Case {
        const char* what;
        std::vector<EffectRef> effects;
        std::array<int, 4> centre;
        std::array<int, 4> corner;  // alpha -1: not checked
    };
    const Case cases[] = {
        // Darkens only towards the corners.
        {"vignette", {{"vignette", {1.0F}}}, {200, 100, 50, 255}, {0, 0, 0, 255}},
        {"colour overlay at half", {{"color_overlay", {0, 0, 1, 1, 0, 0, 0.5F}}}, {100, 50, 153, 255},
         {100, 50, 153, 255}},
        // Luma of (200, 100, 50) is 124 of 255: between black and white.
        {"duotone", {{"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 1}}}, {124, 124, 124, 255}, {124, 124, 124, 255}},
        {"pixelate", {{"pixelate", {8}}}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"vignette then blur", {{"vignette", {1.0F}}, {"gaussian_blur", {2}}}, {200, 100, 50, 255}, {0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        CompositorLayer l = solid;
        l.effects = c.effects;
        const Sink s = render_layer(l);
        for (auto [x, y, want] : {std::tuple{32U, 16U, c.centre}, std::tuple{0U, 0U, c.corner[3] < 0 ? s.at(0, 0) : c.corner}}) {
            const auto got = s.at(x, y);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(got[i], want[i], 3) << c.what << " at " << x << ", " << y << " channel " << i;
            }
        }
    }
}

TEST_F(EffectsGpu, TransitionProgressIsClampedInTheProgram) {
    const CompositorLayer red = full(source::Solid{{255, 0, 0, 255}});
    const CompositorLayer blue = full(source::Solid{{0, 0, 255, 255}});
    struct Case {
        const char* kind;
        float progress;
        std::array<int, 4> left;
        std::array<int, 4> right;
    };
    const Case cases[] = {
        {"crossfade", -1.0F, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"crossfade", 2.0F, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"wipe_left", 1.5F, {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"wipe_left", 0.25F, {0, 0, 255, 255}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const Sink s = render({item::Transition{&red, &blue, c.kind, c.progress}});
        EXPECT_EQ(s.at(0, 16), c.left) << c.kind << " " << c.progress;
        EXPECT_EQ(s.at(kW - 1, 16), c.right) << c.kind << " " << c.progress;
    }
    // A missing side is transparent: half of red over the black canvas.
    const Sink half = render({item::Transition{&red, nullptr, "crossfade", 0.5F}});
    EXPECT_EQ(half.at(10, 10), (std::array<int, 4>{128, 0, 0, 255}));
}

TEST_F(EffectsGpu, CanvasPassRegradesEverythingBelowIt) {
    const CompositorLayer red = full(source::Solid{{255, 0, 0, 255}});
    CompositorLayer top = red;
    top.source = source::Solid{{0, 255, 0, 255}};
    top.placement.width = kW / 2.0F;
    top.placement.center_x = kW / 4.0F;
    LutData invert;
    invert.size = 2;
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                invert.values.insert(invert.values.end(), {1.0F - r, 1.0F - g, 1.0F - b});
            }
        }
    }
    item::CanvasPass pass;
    pass.lut = LutRef{"invert", &invert, 1.0F};
    pass.grade = GradeValues{};
    pass.grade->contrast = -0.5F;  // pulls towards grey, then the table inverts
    const Sink s = render({item::Layer{&red}, item::Layer{&top}, pass});
    EXPECT_EQ(s.at(48, 16), (std::array<int, 4>{64, 191, 191, 255}));  // red
    EXPECT_EQ(s.at(8, 16), (std::array<int, 4>{191, 64, 191, 255}));   // green
}

TEST_F(EffectsGpu, LayerWithoutAValidTableIsRefused) {
    CompositorLayer l = full(source::Solid{{255, 0, 0, 255}});
    LutData empty;
    l.lut = LutRef{"empty", &empty, 1.0F};
    Sink sink;
    auto r = comp->render_frame({kW, kH, {0, 0, 0, 255}}, std::vector<CompositorItem>{item::Layer{&l}}, sink);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().is<CompositorError::MalformedFrame>());
}

// The composite's formulas on the CPU, in premultiplied 0..1 values.
std::array<double, 4> blend_cpu(int mode, std::array<double, 4> dst, std::array<double, 4> src) {
    const double ab = dst[3];
    const double as = src[3];
    const auto screen = [](double b, double s) { return b + s - b * s; };
    const auto hard = [&](double b, double s) { return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1); };
    const auto soft_d = [](double x) { return x <= 0.25 ? ((16 * x - 12) * x + 4) * x : std::sqrt(x); };
    const auto f = [&](double b, double s) -> double {
        switch (mode) {
            case 1: return std::min(b, s);
            case 2: return b * s;
            case 3: return b == 1 ? 1 : s == 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
            case 4: return std::max(b, s);
            case 5: return screen(b, s);
            case 6: return b == 0 ? 0 : s == 1 ? 1 : std::min(1.0, b / (1 - s));
            case 7: return std::min(1.0, b + s);
            case 8: return hard(s, b);
            case 9: return s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (soft_d(b) - b);
            case 10: return hard(b, s);
            case 11: return std::abs(b - s);
            case 12: return b + s - 2 * b * s;
            default: return s;
        }
    };
    std::array<double, 4> out{};
    for (int i = 0; i < 3; ++i) {
        const double cb = ab > 0 ? dst[i] / ab : 0;
        const double cs = as > 0 ? src[i] / as : 0;
        const double cm = (1 - ab) * cs + ab * f(cb, cs);
        out[i] = cm * as + cb * ab * (1 - as);
    }
    out[3] = as + ab * (1 - as);
    return out;
}

TEST_F(EffectsGpu, BlendModesFollowTheirFormulas) {
    // Backdrops are canvas clears (taken as premultiplied); sources are straight solids.
    const std::array<Rgba8, 4> backdrops{Rgba8{255, 0, 0, 255}, Rgba8{128, 128, 128, 255}, Rgba8{30, 200, 90, 255},
                                         Rgba8{60, 20, 0, 128}};
    const std::array<Rgba8, 4> sources{Rgba8{128, 128, 128, 255}, Rgba8{0, 0, 255, 255}, Rgba8{250, 100, 10, 128},
                                       Rgba8{10, 240, 200, 0}};
    for (int mode = 1; mode <= 13; ++mode) {
        for (const Rgba8& bg : backdrops) {
            for (const Rgba8& fg : sources) {
                CompositorLayer l = full(source::Solid{fg});
                l.blend_mode = static_cast<std::uint8_t>(mode);
                Sink s;
                const std::vector<CompositorItem> items{item::Layer{&l}};
                ASSERT_TRUE(comp->render_frame({kW, kH, bg}, items, s).has_value());
                // The solid reaches the slot premultiplied in 8 bits.
                const double a = fg.a / 255.0;
                const std::array<double, 4> src{std::round(fg.r * a) / 255.0, std::round(fg.g * a) / 255.0,
                                                std::round(fg.b * a) / 255.0, a};
                const auto want = blend_cpu(mode, {bg.r / 255.0, bg.g / 255.0, bg.b / 255.0, bg.a / 255.0}, src);
                const auto got = s.at(5, 5);
                for (int i = 0; i < 4; ++i) {
                    EXPECT_NEAR(got[i], want[i] * 255.0, 2.0)
                        << "mode " << mode << " channel " << i << " bg " << int(bg.r) << "," << int(bg.g) << ","
                        << int(bg.b) << "," << int(bg.a) << " fg " << int(fg.r) << "," << int(fg.g) << ","
                        << int(fg.b) << "," << int(fg.a);
                }
            }
        }
    }
    // Grey multiplied over red.
    CompositorLayer grey = full(source::Solid{{128, 128, 128, 255}});
    grey.blend_mode = 2;
    Sink s;
    const std::vector<CompositorItem> items{item::Layer{&grey}};
    ASSERT_TRUE(comp->render_frame({kW, kH, {255, 0, 0, 255}}, items, s).has_value());
    EXPECT_EQ(s.at(3, 3), (std::array<int, 4>{128, 0, 0, 255}));
}

TEST_F(EffectsGpu, MotionBlurAveragesItsSamplesWithoutLosingFaintOnes) {
    const core::RgbaImage im = stripes();
    const CompositorLayer plain = full(source::Rgba{&im});
    CompositorLayer blurred = plain;
    blurred.instances.assign(4, plain.placement);
    EXPECT_EQ(render_layer(blurred).pixels, render_layer(plain).pixels);

    // Alpha 5 summed as 16 sixteenths: rounding each to 8 bits would give 0.
    CompositorLayer faint = full(source::Solid{{255, 255, 255, 5}});
    faint.instances.assign(16, faint.placement);
    Sink s;
    const std::vector<CompositorItem> items{item::Layer{&faint}};
    ASSERT_TRUE(comp->render_frame({kW, kH, {0, 0, 0, 0}}, items, s).has_value());
    EXPECT_EQ(s.at(10, 10), (std::array<int, 4>{5, 5, 5, 5}));

    // Two samples half a canvas apart: each covers its half at half strength.
    CompositorLayer moving = full(source::Solid{{255, 0, 0, 255}});
    moving.placement.width = kW / 2.0F;
    LayerPlacement left = moving.placement;
    left.center_x = kW / 4.0F;
    LayerPlacement right = moving.placement;
    right.center_x = kW * 3.0F / 4.0F;
    moving.instances = {left, right};
    Sink m;
    const std::vector<CompositorItem> moving_items{item::Layer{&moving}};
    ASSERT_TRUE(comp->render_frame({kW, kH, {0, 0, 0, 0}}, moving_items, m).has_value());
    EXPECT_EQ(m.at(5, 5), (std::array<int, 4>{128, 0, 0, 128}));
    EXPECT_EQ(m.at(kW - 5, 5), (std::array<int, 4>{128, 0, 0, 128}));
}

// A 16 x 8 opaque red layer centred on the canvas.
CompositorLayer small_red() {
    CompositorLayer l;
    l.source = source::Solid{{255, 0, 0, 255}};
    l.placement = {kW / 2.0F, kH / 2.0F, 16.0F, 8.0F, 0.0F, 1.0F};
    return l;
}

TEST_F(EffectsGpu, ShadowLandsAtItsOffsetAndNothingComesFromPastTheEdge) {
    for (bool content_in_slot_2 : {false, true}) {
        CompositorLayer l = small_red();
        l.shadow = {true, 10.0F, 10.0F, {0, 0, 255, 255}, 0.3F};
        if (content_in_slot_2) {
            l.effects = {{"gaussian_blur", {0.9F}}};  // a blur that changes nothing ends in slot 2
        }
        Sink s;
        const std::vector<CompositorItem> items{item::Layer{&l}};
        ASSERT_TRUE(comp->render_frame({kW, kH, {255, 255, 255, 255}}, items, s).has_value());
        EXPECT_EQ(s.at(45, 26), (std::array<int, 4>{0, 0, 255, 255})) << content_in_slot_2;  // shadow only
        EXPECT_EQ(s.at(30, 16), (std::array<int, 4>{255, 0, 0, 255})) << content_in_slot_2;  // content over it
        EXPECT_EQ(s.at(20, 16), (std::array<int, 4>{255, 255, 255, 255})) << content_in_slot_2;
    }
    // A layer at the left edge: the shift would read past the slot's edge.
    CompositorLayer edge = small_red();
    edge.placement = {4.0F, kH / 2.0F, 8.0F, static_cast<float>(kH), 0.0F, 1.0F};
    edge.shadow = {true, 10.0F, 0.0F, {0, 0, 255, 255}, 0.0F};
    Sink s;
    const std::vector<CompositorItem> items{item::Layer{&edge}};
    ASSERT_TRUE(comp->render_frame({kW, kH, {255, 255, 255, 255}}, items, s).has_value());
    EXPECT_EQ(s.at(9, 16), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(s.at(12, 16), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(EffectsGpu, GlowSaturatesAndOutlineStaysOutsideTheContent) {
    for (auto [intensity, green] : {std::pair{3.0F, 170}, std::pair{1.0F, 57}}) {
        CompositorLayer l = small_red();
        l.source = source::Solid{{255, 0, 0, 85}};
        l.glow = {1, {0, 255, 0, 255}, 0.0F, intensity};
        Sink s;
        const std::vector<CompositorItem> items{item::Layer{&l}};
        ASSERT_TRUE(comp->render_frame({kW, kH, {0, 0, 0, 255}}, items, s).has_value());
        const auto got = s.at(32, 16);
        EXPECT_NEAR(got[0], 85, 1) << intensity;
        EXPECT_NEAR(got[1], green, 2) << intensity;
    }
    CompositorLayer l = small_red();
    l.outline = {1, {0, 0, 255, 255}, 4.0F};
    Sink s;
    const std::vector<CompositorItem> items{item::Layer{&l}};
    ASSERT_TRUE(comp->render_frame({kW, kH, {0, 0, 0, 255}}, items, s).has_value());
    for (std::uint32_t x = 24; x < 40; ++x) {
        ASSERT_EQ(s.at(x, 16), (std::array<int, 4>{255, 0, 0, 255})) << x;
    }
    EXPECT_GT(s.at(41, 16)[2], 100);  // the ring just outside
    EXPECT_EQ(s.at(50, 16), (std::array<int, 4>{0, 0, 0, 255}));
    // Nothing for a transparent colour or a width of 0 or less.
    for (auto [colour, width] : {std::pair{Rgba8{0, 0, 255, 0}, 4.0F}, std::pair{Rgba8{0, 0, 255, 255}, -2.0F}}) {
        l.outline = {1, colour, width};
        Sink none;
        ASSERT_TRUE(comp->render_frame({kW, kH, {0, 0, 0, 255}}, items, none).has_value());
        EXPECT_EQ(none.at(41, 16), (std::array<int, 4>{0, 0, 0, 255}));
    }
}

TEST_F(EffectsGpu, BackgroundPlateRadiusIsLimitedToHalfTheShorterSide) {
    CompositorLayer l;
    l.source = source::Solid{{0, 0, 0, 0}};
    l.placement = {128.0F, 64.0F, 200.0F, 100.0F, 0.0F, 1.0F};
    l.background = {true, {0, 255, 0, 255}, 0.0F, 1000.0F};
    Sink s;
    const std::vector<CompositorItem> items{item::Layer{&l}};
    ASSERT_TRUE(comp->render_frame({256, 128, {0, 0, 0, 255}}, items, s).has_value());
    EXPECT_EQ(s.at(128, 64), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(s.at(30, 64), (std::array<int, 4>{0, 255, 0, 255}));  // the round end, radius 50
    EXPECT_EQ(s.at(31, 17), (std::array<int, 4>{0, 0, 0, 255}));    // cut away at the corner
}

}  // namespace
}  // namespace tarvine::compositor
