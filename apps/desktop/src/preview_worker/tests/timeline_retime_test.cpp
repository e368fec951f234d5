#include <gtest/gtest.h>

#include "preview_worker/handle_senders.hpp"
#include "preview_worker/handlers/timeline_retime.hpp"
#include "timeline_fixture.hpp"
#include "tarvine/core/channel.hpp"
#include "tarvine/models/speed_curve.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::TimelineFixture;

namespace {

// A video clip linked to its audio, both [0, 48).
struct LinkedPair : TimelineFixture {
    LinkedPair() {
        m = media();
        vt = track(models::TrackKind::Video);
        at = track(models::TrackKind::Audio);
        v = clip(vt, m, 0, 48);
        a = clip(at, m, 0, 48);
        link({v, a});
    }
    models::MediaId m;
    models::TrackId vt, at;
    models::ClipId v, a;
};

}  // namespace

TEST(ClipRetime, IdsParseByOneRuleBeforeAnythingReachesTheEngine) {
    LinkedPair f;
    for (const char* bad : {"", "+", "-", "-3", " 5", "1e3", "18446744073709551616"}) {
        LogCapture log;
        f.run(command::SetClipSpeed{bad, 2, 1, false});
        const auto lines = log.find("set-clip-speed ignored: unparsable clip id");
        ASSERT_EQ(lines.size(), 1U) << '"' << bad << '"';
        EXPECT_EQ(lines[0].fields.at("clip"), bad);
    }
    EXPECT_EQ(f.published(), 0U);
    // Parsable ids name no clip here: the engine's refusal shows they got through.
    for (const char* good : {"+5", "00042", "18446744073709551615"}) {
        LogCapture log;
        f.run(command::SetClipSpeed{good, 2, 1, false});
        EXPECT_EQ(log.find("set-clip-speed ignored: unparsable clip id").size(), 0U) << good;
        bool refused = false;
        for (const auto& ev : log.events()) refused |= ev.message.starts_with("set clip speed failed: ");
        EXPECT_TRUE(refused) << good;
    }
}

TEST(ClipRetime, LinkageRetimesTheWholeGroupAsOneUndoStep) {
    LinkedPair f;
    LogCapture log;
    f.run(command::SetClipSpeed{f.id(f.v), 2, 1, false});
    EXPECT_EQ(f.p().clip(f.v)->speed, (core::Rational{2, 1}));
    EXPECT_EQ(f.p().clip(f.a)->speed, (core::Rational{2, 1}));
    const auto lines = log.find("retimed clip");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].fields.at("clips"), "2");
    EXPECT_EQ(f.published(), 1U);

    f.run(command::Undo{});
    EXPECT_EQ(f.p().clip(f.v)->speed, (core::Rational{1, 1}));
    EXPECT_EQ(f.p().clip(f.a)->speed, (core::Rational{1, 1}));

    f.run(command::SetLinkage{false});
    f.run(command::SetClipSpeed{f.id(f.v), 2, 1, false});
    EXPECT_EQ(f.p().clip(f.v)->speed, (core::Rational{2, 1}));
    EXPECT_EQ(f.p().clip(f.a)->speed, (core::Rational{1, 1}));
}

TEST(ClipRetime, ARefusedPartnerRollsTheGroupBackAndStillPublishes) {
    LinkedPair f;
    // Half speed doubles the video clip, which then runs into this one.
    f.clip(f.vt, f.m, 60, 10, 100);
    const models::Project before = f.p();
    LogCapture log;
    f.run(command::SetClipSpeed{f.id(f.a), 1, 2, false});
    EXPECT_EQ(f.p(), before);
    const auto events = log.events();
    auto failed = std::find_if(events.begin(), events.end(),
                               [](const auto& ev) { return ev.message.starts_with("set clip speed failed: "); });
    ASSERT_NE(failed, events.end());
    EXPECT_EQ(failed->fields.at("clip_id"), f.v.to_string()) << "the partner, second in timeline order";
    EXPECT_EQ(f.published(), 1U);
}

TEST(ClipRetime, ARampPointIsClampedKeepsItsTickAndEasingAndReachesTheGroup) {
    LinkedPair f;
    auto hero = *models::speed_ramp_preset("hero");
    f.run(command::SetSpeedCurve{f.id(f.v), models::Param<float>::keyframed(hero)});
    struct Case {
        float value;
        float stored;
    };
    for (const Case& c : {Case{0.01F, 0.05F}, Case{250.0F, 100.0F}, Case{2.0F, 2.0F}}) {
        LogCapture log;
        f.run(command::SetSpeedCurvePoint{f.id(f.v), 1, c.value});
        for (models::ClipId id : {f.v, f.a}) {
            const auto* keys = f.p().clip(id)->speed_curve.keyframes();
            ASSERT_NE(keys, nullptr);
            ASSERT_EQ(keys->size(), 3U);
            EXPECT_EQ((*keys)[1].value, c.stored);
            EXPECT_EQ((*keys)[1].tick, hero[1].tick);
            EXPECT_EQ((*keys)[1].easing, hero[1].easing);
        }
        ASSERT_EQ(log.find("set speed ramp").size(), 1U);
        EXPECT_EQ(log.find("set speed ramp")[0].fields.at("clips"), "2");
    }

    struct Refusal {
        std::uint64_t index;
        bool constant;
    };
    for (const Refusal& r : {Refusal{3, false}, Refusal{0, true}}) {
        if (r.constant) f.run(command::SetSpeedCurve{f.id(f.v), std::nullopt});
        const models::Project before = f.p();
        const auto published = f.published();
        LogCapture log;
        f.run(command::SetSpeedCurvePoint{f.id(f.v), r.index, 2.0F});
        const auto lines = log.find("set-speed-curve-point ignored: index out of range");
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0].level, spdlog::level::warn);
        EXPECT_EQ(f.p(), before);
        EXPECT_EQ(f.published(), published);
    }
}

TEST(ClipRetime, PresetAndPointSendersRefuseBadInputOnTheUiSide) {
    auto [tx, rx] = core::unbounded_channel<PreviewCommand>();
    const PreviewHandle handle(std::move(tx));

    handle::send_speed_curve(handle, "7", " hero ");
    auto sent = rx.try_recv();
    ASSERT_TRUE(sent);
    const auto& curve = std::get<command::SetSpeedCurve>(*sent).curve;
    ASSERT_TRUE(curve && curve->keyframes());
    EXPECT_EQ(curve->keyframes()->size(), 3U);

    for (const char* none : {"none", "normal", "  "}) {
        handle::send_speed_curve(handle, "7", none);
        auto got = rx.try_recv();
        ASSERT_TRUE(got) << none;
        EXPECT_FALSE(std::get<command::SetSpeedCurve>(*got).curve) << none;
    }

    LogCapture log;
    handle::send_speed_curve(handle, "7", "Hero");
    handle::send_speed_curve_point(handle, "7", -1, 2.0F);
    EXPECT_FALSE(rx.try_recv());
    ASSERT_EQ(log.find("set-speed-curve ignored: unknown preset").size(), 1U);
    EXPECT_EQ(log.find("set-speed-curve ignored: unknown preset")[0].fields.at("preset"), "Hero");
    ASSERT_EQ(log.find("set-speed-curve-point ignored: negative index").size(), 1U);

    handle::send_speed_curve_point(handle, "7", 2, 0.5F);
    auto point = rx.try_recv();
    ASSERT_TRUE(point);
    EXPECT_EQ(std::get<command::SetSpeedCurvePoint>(*point).index, 2U);
}

TEST(ClipRetime, AJumpCutRampCountsItsPoints) {
    LinkedPair f;
    LogCapture log;
    f.run(command::SetSpeedCurve{f.id(f.v), models::Param<float>::keyframed(*models::speed_ramp_preset("jump_cut"))});
    f.run(command::SetSpeedCurve{f.id(f.v), std::nullopt});
    const auto lines = log.find("set speed ramp");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].fields.at("points"), "5");
    EXPECT_EQ(lines[1].fields.at("points"), "0");
}
