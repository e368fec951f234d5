#include "tarvine/compositor/effect_chain.hpp"

#include <gtest/gtest.h>

namespace tarvine::compositor {
namespace {

EffectRef blur(float r) { return {"gaussian_blur", {r}}; }
EffectRef vignette() { return {"vignette", {0.5F}}; }

TEST(EffectChainPlan, SlotsFollowTheCounter) {
    struct Case {
        const char* what;
        std::vector<EffectRef> effects;
        std::vector<EffectPass> passes;
    };
    const Case cases[] = {
        {"vignette then blur", {vignette(), blur(4)},
         {{"vignette", 0, 1, 0}, {"blur_h", 1, 0, 1}, {"blur_v", 0, 2, 1}}},
        {"blur then vignette", {blur(4), vignette()},
         {{"blur_h", 0, 1, 0}, {"blur_v", 1, 2, 0}, {"vignette", 2, 0, 1}}},
        {"two plain effects", {vignette(), {"pixelate", {4}}}, {{"vignette", 0, 1, 0}, {"pixelate", 1, 0, 1}}},
        {"no-ops record nothing",
         {blur(0), {"pixelate", {1}}, {"duotone", {0, 0, 0, 0, 1, 1, 1, 1}}, {"glitch", {1, 2}}, {"mirror", {1}}},
         {}},
        {"skipped no-ops leave the counter", {{"sharpen", {1}}, {"duotone", {0, 0, 0, 1, 1, 1, 1, 1, 1}}},
         {{"duotone", 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan_effect_chain(c.effects), c.passes) << c.what;
    }
}

}  // namespace
}  // namespace tarvine::compositor
