#include <gtest/gtest.h>

#include "tarvine/models/model_error.hpp"

using namespace tarvine::models;
using namespace tarvine::models::model_error;
using tarvine::core::Rational;
using tarvine::core::TimeError;

TEST(ModelError, DisplayTexts) {
    ProjectSchema found{3, "tarvine.project", {"a", "b"}};
    struct Case {
        ModelError error;
        std::string want;
    };
    const Case cases[] = {
        {InvalidProjectFile{"missing schema"}, "invalid project file: missing schema"},
        {UnknownTrack{TrackId{3}}, "unknown track: TrackId#3"},
        {UnknownMedia{MediaId{4}}, "unknown media: MediaId#4"},
        {UnknownClip{ClipId{42}}, "unknown clip: ClipId#42"},
        {DuplicateClipId{ClipId{5}}, "clip id ClipId#5 already exists on the timeline"},
        {UnknownMarker{MarkerId{6}}, "unknown marker: MarkerId#6"},
        {ClipOverlap{TrackId{1}}, "clip overlaps an existing clip on TrackId#1"},
        {TrackKindMismatch{TrackId{3}, TrackKind::Audio}, "track TrackId#3 (Audio) cannot hold this clip"},
        {MediaInUse{MediaId{2}}, "media MediaId#2 is still referenced by one or more clips"},
        {SourceOutOfBounds{}, "source range is outside the media bounds"},
        {InvalidTimeRange{}, "invalid time range (negative or zero duration where positive required)"},
        {InvalidTransform{"scale must be finite"}, "invalid transform: scale must be finite"},
        {InvalidParameter{"volume out of range"}, "invalid parameter: volume out of range"},
        {RateMismatch{{30, 1}, {25, 1}},
         "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 25, den: 1 }"},
        {TimeOverflow{}, "time arithmetic overflow"},
        {SlotMediaMismatch{ClipId{9}, SlotMedia::VideoOnly, SuppliedMedia::Image},
         "template slot ClipId#9 accepts VideoOnly but Image media was supplied"},
        {SlotTooShort{ClipId{9}}, "media supplied for template slot ClipId#9 cannot cover its locked duration"},
        {SlotRetimed{ClipId{9}},
         "template slot ClipId#9 is speed-ramped or reversed; filling it is not supported"},
        {PickCountMismatch{3, 2}, "3 picks supplied for a template with 2 fill slots"},
        {UnsupportedSchema{found, ProjectSchema::current()},
         "unsupported project schema (found ProjectSchema { version: 3, kind: \"tarvine.project\", "
         "extensions: [\"a\", \"b\"] }, expected ProjectSchema { version: 2, kind: "
         "\"tarvine.project\", extensions: [] })"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.message(), c.want);
    }
}

TEST(ModelError, FromTimeError) {
    const ModelError mismatch = TimeError{TimeError::RateMismatch{{30, 1}, {25, 1}}};
    EXPECT_EQ(mismatch, (ModelError{RateMismatch{Rational{30, 1}, Rational{25, 1}}}));
    const ModelError overflow = TimeError{TimeError::Overflow{}};
    EXPECT_TRUE(overflow.is<TimeOverflow>());
}
