#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/compositor/layer.hpp"

namespace tarvine::compositor {
namespace {

TEST(CompositorLayer, GradeIsOnExactlyWhenSomeValueIsNonZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GradeValues zero;
    GradeValues vignette;
    vignette.vignette = 0.2F;
    GradeValues nan_hue;
    nan_hue.hue = nan;
    GradeValues negative_zero;
    negative_zero.contrast = -0.0F;
    struct Case {
        std::optional<GradeValues> grade;
        std::uint32_t enabled;
    };
    for (const Case& c : {Case{zero, 0}, Case{vignette, 1}, Case{nan_hue, 1},
                          Case{negative_zero, 0}, Case{std::nullopt, 0}}) {
        // Start from an enabled grade so that switching off is observed too.
        CompositorLayer layer;
        layer.grade.enabled = 1;
        layer = CompositorLayer::set_grade(std::move(layer), c.grade);
        EXPECT_EQ(layer.grade.enabled, c.enabled);
        if (c.grade) {
            EXPECT_EQ(layer.grade.values.vignette, c.grade->vignette);
        }
    }
}

TEST(CompositorLayer, LutNeedsPositiveIntensity) {
    struct Case {
        float intensity;
        bool kept;
    };
    for (const Case& c : {Case{0.0F, false}, Case{-0.5F, false},
                          Case{std::numeric_limits<float>::quiet_NaN(), false}, Case{0.01F, true},
                          Case{1.0F, true}}) {
        CompositorLayer layer;
        layer.lut = LutRef{"old.cube", nullptr, 1.0F};
        layer = CompositorLayer::set_lut(std::move(layer), LutRef{"look.cube", nullptr, c.intensity});
        ASSERT_EQ(layer.lut.has_value(), c.kept) << c.intensity;
        if (c.kept) {
            EXPECT_EQ(layer.lut->name, "look.cube");
        }
    }
    CompositorLayer layer;
    layer.lut = LutRef{"old.cube", nullptr, 1.0F};
    EXPECT_FALSE(CompositorLayer::set_lut(std::move(layer), std::nullopt).lut.has_value());
}

TEST(CompositorLayer, SetInstancesReplacesTheSamples) {
    CompositorLayer layer;
    layer.instances = {LayerPlacement{}, LayerPlacement{}};
    layer = CompositorLayer::set_instances(std::move(layer), {LayerPlacement{1, 2, 3, 4, 0.5F, 0.25F}});
    ASSERT_EQ(layer.instances.size(), 1U);
    EXPECT_EQ(layer.instances[0].center_y, 2.0F);
    EXPECT_EQ(layer.instances[0].opacity, 0.25F);
}

}  // namespace
}  // namespace tarvine::compositor
