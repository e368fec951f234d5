#include "tarvine/models/model_error.hpp"

#include <fmt/format.h>

#include <ostream>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::models {

using namespace model_error;

ModelError::ModelError(const core::TimeError& e)
    : value_(std::visit(overloaded{
                            [](const core::TimeError::RateMismatch& m) -> Variant {
                                return RateMismatch{m.expected, m.got};
                            },
                            [](const core::TimeError::Overflow&) -> Variant { return TimeOverflow{}; },
                        },
                        e.value)) {}

ModelError::ModelError(const models::IdsExhausted& e)
    : value_(model_error::IdsExhausted{std::string(e.kind)}) {}

std::string ModelError::message() const {
    return std::visit(
        overloaded{
            [](const InvalidProjectFile& e) { return "invalid project file: " + e.message; },
            [](const UnknownTrack& e) { return "unknown track: " + e.id.to_string(); },
            [](const UnknownMedia& e) { return "unknown media: " + e.id.to_string(); },
            [](const UnknownClip& e) { return "unknown clip: " + e.id.to_string(); },
            [](const DuplicateClipId& e) {
                return fmt::format("clip id {} already exists on the timeline", e.id.to_string());
            },
            [](const UnknownMarker& e) { return "unknown marker: " + e.id.to_string(); },
            [](const ClipOverlap& e) {
                return "clip overlaps an existing clip on " + e.track.to_string();
            },
            [](const TrackKindMismatch& e) {
                return fmt::format("track {} ({}) cannot hold this clip", e.track.to_string(),
                                   to_string(e.kind));
            },
            [](const MediaInUse& e) {
                return fmt::format("media {} is still referenced by one or more clips",
                                   e.id.to_string());
            },
            [](const SourceOutOfBounds&) {
                return std::string("source range is outside the media bounds");
            },
            [](const InvalidTimeRange&) {
                return std::string(
                    "invalid time range (negative or zero duration where positive required)");
            },
            [](const InvalidTransform& e) { return "invalid transform: " + e.message; },
            [](const InvalidParameter& e) { return "invalid parameter: " + e.message; },
            [](const RateMismatch& e) {
                return fmt::format("rate mismatch: expected {}, got {}", e.expected.debug_string(),
                                   e.got.debug_string());
            },
            [](const TimeOverflow&) { return std::string("time arithmetic overflow"); },
            [](const SlotMediaMismatch& e) {
                return fmt::format("template slot {} accepts {} but {} media was supplied",
                                   e.clip.to_string(), to_string(e.accepts), to_string(e.supplied));
            },
            [](const SlotTooShort& e) {
                return fmt::format(
                    "media supplied for template slot {} cannot cover its locked duration",
                    e.clip.to_string());
            },
            [](const SlotRetimed& e) {
                return fmt::format(
                    "template slot {} is speed-ramped or reversed; filling it is not supported",
                    e.clip.to_string());
            },
            [](const PickCountMismatch& e) {
                return fmt::format("{} picks supplied for a template with {} fill slots", e.picks,
                                   e.slots);
            },
            [](const UnsupportedSchema& e) {
                return fmt::format("unsupported project schema (found {}, expected {})",
                                   e.found.debug_string(), e.expected.debug_string());
            },
            [](const model_error::IdsExhausted& e) {
                return fmt::format("no more {} values can be made in this session", e.kind);
            },
        },
        value_);
}

std::ostream& operator<<(std::ostream& os, const ModelError& e) { return os << e.message(); }

}  // namespace tarvine::models
