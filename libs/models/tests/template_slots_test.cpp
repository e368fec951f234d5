#include <gtest/gtest.h>

#include <limits>

#include "tarvine/models/template_instantiate.hpp"
#include "template_fixture.hpp"

using namespace tarvine::models;
using namespace tarvine::models::templates;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::models::testing::Fixture;
using tarvine::models::testing::k30;

TEST(SlotMediaNeed, PlaysTheSlotsLengthAtItsSpeed) {
    struct Case {
        std::int64_t duration;
        Rational timeline, speed, media;
        std::int64_t need;
    };
    const Case cases[] = {
        {90, {30, 1}, {1, 1}, {30, 1}, 90},
        {90, {30, 1}, {2, 1}, {30, 1}, 180},
        {90, {30, 1}, {1, 2}, {30, 1}, 45},
        {90, {30, 1}, {1, 1}, {24000, 1001}, 72},  // 71.93 rounded up
        {1, {30, 1}, {1, 1}, {1, 1}, 1},            // 1/30 rounded up
        {0, {30, 1}, {1, 1}, {30, 1}, 1},           // raised to 1
        {-5, {30, 1}, {1, 1}, {30, 1}, 1},
    };
    for (const Case& c : cases) {
        auto need = slot_media_need(ClipId{4}, c.duration, c.timeline, c.speed, c.media);
        ASSERT_TRUE(need) << need.error().message();
        EXPECT_EQ(*need, c.need) << c.duration << " " << c.speed << " " << c.media;
    }
}

TEST(SlotMediaNeed, RefusesZeroDivisorsAndOverflow) {
    const Rational ok{30, 1};
    for (const auto& [timeline, speed, media] :
         {std::tuple{Rational{0, 1}, Rational{1, 1}, ok}, std::tuple{ok, Rational{1, 0}, ok},
          std::tuple{ok, Rational{1, 1}, Rational{30, 0}}, std::tuple{ok, Rational{1, -1}, ok}}) {
        auto need = slot_media_need(ClipId{4}, 90, timeline, speed, media);
        ASSERT_FALSE(need);
        EXPECT_TRUE(need.error().is<model_error::InvalidParameter>()) << need.error().message();
        EXPECT_TRUE(need.error().message().starts_with(
            "invalid parameter: template slot ClipId#4 cannot be filled"));
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kBig = std::numeric_limits<std::int32_t>::max();
    // The product itself beyond 128 bits, and a result beyond 64 bits.
    auto product = slot_media_need(ClipId{4}, kMax, {1, kBig}, {kBig, 1}, {kBig, 1});
    ASSERT_FALSE(product);
    EXPECT_EQ(product.error(), ModelError(model_error::TimeOverflow{}));
    auto result = slot_media_need(ClipId{4}, kMax, {1, 1}, {2, 1}, {1, 1});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ModelError(model_error::TimeOverflow{}));
}

TEST(SlotMediaStart, ConvertsToTheMediaRate) {
    struct Case {
        std::optional<RationalTime> start;
        Rational media;
        std::int64_t s;
    };
    const Case cases[] = {
        {std::nullopt, {30, 1}, 0},
        {RationalTime{10, {1, 1}}, {30, 1}, 300},
        {RationalTime{1, {60, 1}}, {30, 1}, 1},    // 0.5 rounds away from zero
        {RationalTime{-1, {60, 1}}, {30, 1}, -1},  // and so does -0.5
        {RationalTime{1, {90, 1}}, {30, 1}, 0},    // 0.33
        {RationalTime{7, {30, 1}}, {30, 1}, 7},    // same rate: taken as is
        {RationalTime{7, {0, 1}}, {30, 1}, 0},     // no usable rate: from the start
        {RationalTime{7, {30, 1}}, {30, 0}, 0},
        {RationalTime{7, {60, 2}}, {30, 1}, 7},    // equal value, other fields: converted
    };
    for (const Case& c : cases) {
        auto s = slot_media_start(c.start, c.media);
        ASSERT_TRUE(s) << s.error().message();
        EXPECT_EQ(*s, c.s);
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    auto over = slot_media_start(RationalTime{kMax, {1, 1}}, {30, 1});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), ModelError(model_error::TimeOverflow{}));
}

TEST(TemplateSlots, SlotsAreOrderedByOrderThenClipId) {
    Fixture f;
    EXPECT_EQ(fill_slots(f.tmpl.project), (std::vector<ClipId>{ClipId{4}, ClipId{7}, ClipId{9}}));
    EXPECT_EQ(slots(f.tmpl), 3U);
}

TEST(TemplateSlots, FromProjectDrawsConsecutiveIds) {
    auto project = Project::make("p", k30);
    ASSERT_TRUE(project);
    auto a = from_project(TemplateMeta{"a"}, *project);
    auto b = from_project(TemplateMeta{"b"}, *project);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->id.value, a->id.value + 1);
    EXPECT_EQ(a->schema, (ProjectSchema{2, "tarvine.template", {}}));
}
