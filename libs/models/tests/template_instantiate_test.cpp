#include <gtest/gtest.h>

#include "template_fixture.hpp"

using namespace tarvine::models;
using namespace tarvine::models::templates;
using namespace tarvine::models::testing;


TEST(TemplateFill, PicksFillSlotsInOrderAndTheRestKeepTheirMedia) {
    Fixture f;
    const Template before = f.tmpl;
    const TemplatePick picks[] = {{std::nullopt, video(MediaId{50}, 300)},
                                  {at30(10), video(MediaId{51}, 300)}};
    auto p = instantiate(f.tmpl, picks);
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_NE(p->id, f.tmpl.project.id);
    EXPECT_EQ(media_of(*p, 4), (clip_source::Media{MediaId{50}, TimeRange{at30(0), at30(90)}}));
    EXPECT_EQ(media_of(*p, 7), (clip_source::Media{MediaId{51}, TimeRange{at30(10), at30(90)}}));
    EXPECT_EQ(media_of(*p, 9).media, f.stock);
    EXPECT_TRUE(p->clip(ClipId{4})->replaceable.has_value());
    EXPECT_EQ(*p->find_media(MediaId{51}), video(MediaId{51}, 300));
    EXPECT_EQ(f.tmpl, before);

    auto none = instantiate(f.tmpl, {});
    ASSERT_TRUE(none);
    EXPECT_NE(none->id, f.tmpl.project.id);
    EXPECT_EQ(none->timeline, f.tmpl.project.timeline);
}

TEST(TemplateFill, TooManyPicks) {
    Fixture f;
    const std::vector<TemplatePick> picks(4, TemplatePick{std::nullopt, video(MediaId{50}, 300)});
    auto p = instantiate(f.tmpl, picks);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message(), "4 picks supplied for a template with 3 fill slots");
}

TEST(TemplateFill, PickKindMustSuitTheSlot) {
    struct Case {
        SlotMedia accepts;
        MediaSource media;
        std::string error;  // empty: accepted
    };
    MediaSource audio = video(MediaId{50}, 300);
    audio.width = 0;
    MediaSource silent = audio;
    silent.has_audio = false;  // no picture and no sound counts as video
    MediaSource image = video(MediaId{50}, 1);
    image.is_image = true;
    const Case cases[] = {
        {SlotMedia::Any, audio, "template slot ClipId#4 accepts Any but Audio media was supplied"},
        {SlotMedia::Any, silent, ""},
        {SlotMedia::Any, image, ""},  // whatever the slot's length
        {SlotMedia::VideoOnly, image, "template slot ClipId#4 accepts VideoOnly but Image media was supplied"},
        {SlotMedia::ImageOnly, video(MediaId{50}, 300),
         "template slot ClipId#4 accepts ImageOnly but Video media was supplied"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.clip(4).replaceable->accepts = c.accepts;
        const TemplatePick picks[] = {{std::nullopt, c.media}};
        auto p = instantiate(f.tmpl, picks);
        if (c.error.empty()) {
            EXPECT_TRUE(p) << p.error().message();
        } else {
            ASSERT_FALSE(p);
            EXPECT_EQ(p.error().message(), c.error);
        }
    }
}

TEST(TemplateFill, RetimedSlotsAreRefusedButConstantSpeedIsFilled) {
    const std::string retimed = "template slot ClipId#4 is speed-ramped or reversed; filling it is not supported";
    const TemplatePick picks[] = {{std::nullopt, video(MediaId{50}, 300)}};
    {
        Fixture f;
        f.clip(4).reversed = true;
        auto p = instantiate(f.tmpl, picks);
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().message(), retimed);
    }
    {
        Fixture f;
        f.clip(4).speed_curve = Param<float>(1.5F);
        auto p = instantiate(f.tmpl, picks);
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error().message(), retimed);
    }
    {
        Fixture f;
        f.clip(4).speed = Rational{1, 2};
        auto p = instantiate(f.tmpl, picks);
        ASSERT_TRUE(p) << p.error().message();
        EXPECT_EQ(media_of(*p, 4).source.duration, at30(45));
    }
}

TEST(TemplateFill, MediaMustCoverTheSlot) {
    // The slot needs 90 ticks from tick 10.
    for (const auto& [frames, fits] : {std::pair{100, true}, std::pair{99, false}}) {
        Fixture f;
        const TemplatePick picks[] = {{at30(10), video(MediaId{50}, frames)}};
        auto p = instantiate(f.tmpl, picks);
        if (fits) {
            EXPECT_TRUE(p) << p.error().message();
        } else {
            ASSERT_FALSE(p);
            EXPECT_EQ(p.error().message(),
                      "media supplied for template slot ClipId#4 cannot cover its locked duration");
        }
    }
    Fixture f;
    const TemplatePick before_start[] = {{at30(-1), video(MediaId{50}, 300)}};
    EXPECT_EQ(instantiate(f.tmpl, before_start).error(), ModelError(model_error::SlotTooShort{ClipId{4}}));
}

TEST(TemplateFill, PickWhoseIdIsTakenByOtherMediaGetsAFreshId) {
    Fixture f;
    MediaSource mine = video(f.stock, 300);
    mine.path = "/home/me/holiday.mp4";
    const TemplatePick picks[] = {{std::nullopt, mine}};
    auto p = instantiate(f.tmpl, picks);
    ASSERT_TRUE(p) << p.error().message();
    const MediaId given = media_of(*p, 4).media;
    EXPECT_NE(given, f.stock);
    EXPECT_EQ(p->find_media(given)->path, "/home/me/holiday.mp4");
    // The untouched slots still play the template's own media.
    EXPECT_EQ(media_of(*p, 9).media, f.stock);
    EXPECT_EQ(p->find_media(f.stock)->path, video(f.stock, 3000).path);

    // Two picks that both bring the id 50 but are different files.
    MediaSource other = video(MediaId{50}, 300);
    other.path = "/home/me/other.mp4";
    const TemplatePick clashing[] = {{std::nullopt, video(MediaId{50}, 300)}, {std::nullopt, other}};
    auto c = instantiate(f.tmpl, clashing);
    ASSERT_TRUE(c) << c.error().message();
    EXPECT_EQ(media_of(*c, 4).media, MediaId{50});
    EXPECT_NE(media_of(*c, 7).media, MediaId{50});
    EXPECT_EQ(c->find_media(media_of(*c, 7).media)->path, "/home/me/other.mp4");

    // The very same media keeps its id.
    const TemplatePick same[] = {{std::nullopt, video(f.stock, 3000)}};
    auto q = instantiate(f.tmpl, same);
    ASSERT_TRUE(q) << q.error().message();
    EXPECT_EQ(media_of(*q, 4).media, f.stock);
}

TEST(TemplateFill, UnusableRatesAreRefused) {
    Fixture f;
    f.clip(4).speed = Rational{1, 0};
    const TemplatePick picks[] = {{std::nullopt, video(MediaId{50}, 300)}};
    auto p = instantiate(f.tmpl, picks);
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.error().is<model_error::InvalidParameter>()) << p.error().message();
}

TEST(TemplateFill, FreezeFrameSlotIsRefusedByTheModel) {
    Fixture f;
    f.clip(4).freeze_frame = true;
    const TemplatePick picks[] = {{std::nullopt, video(MediaId{50}, 300)}};
    auto p = instantiate(f.tmpl, picks);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message(), "invalid parameter: cannot replace the media of a freeze-frame clip");
}

