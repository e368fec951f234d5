#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/media_source.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/template.hpp"

// Filling a template's slots with the user's picks.
namespace tarvine::models {

// What the user supplies for one slot: the picked file as the media probe
// describes it, and where in it the slot's content begins.
struct TemplatePick {
    std::optional<core::RationalTime> start;
    MediaSource media;

    bool operator==(const TemplatePick&) const = default;
};

// How the slot check classes a pick's media.
using PickKind = SuppliedMedia;

}  // namespace tarvine::models

namespace tarvine::models::templates {

// Image for a still; else Video with a picture; else Audio with sound; else Video.
[[nodiscard]] PickKind pick_kind(const MediaSource& media);

// Whether a slot accepting `accepts` takes media of `kind`.
[[nodiscard]] bool slot_takes(SlotMedia accepts, PickKind kind);

// The fill slots of a project: clips marked Replaceable that do not accept
// audio only, on the tracks of the timeline's order, sorted by the mark's
// order and then by clip id.
[[nodiscard]] std::vector<ClipId> fill_slots(const Project& project);

// How many picks a template takes.
[[nodiscard]] std::size_t slots(const Template& t);
[[nodiscard]] inline std::size_t fill_slot_count(const Template& t) { return slots(t); }

// A new project from the template, its i-th fill slot showing the i-th
// pick. Fewer picks than slots leave the rest as they are; more fail. The
// template is not changed.
[[nodiscard]] std::expected<Project, ModelError> instantiate(const Template& t,
                                                             std::span<const TemplatePick> picks);

// Ticks of a media at `media_rate` that a slot clip of `duration` timeline
// ticks at `timeline_rate` plays at constant `speed`: rounded up, at least 1.
// Refuses a rate or speed that makes the divisor zero or negative, and a
// product or result beyond what 128 and 64 bits hold.
[[nodiscard]] std::expected<std::int64_t, ModelError> slot_media_need(ClipId slot, std::int64_t duration,
                                                                     core::Rational timeline_rate,
                                                                     core::Rational speed,
                                                                     core::Rational media_rate);

// Where in the media a pick starts, in ticks of `media_rate`: 0 without a
// start or with a rate that is not positive, the value itself at the media's
// own rate, else converted rounding halves away from zero.
[[nodiscard]] std::expected<std::int64_t, ModelError> slot_media_start(
    const std::optional<core::RationalTime>& start, core::Rational media_rate);

}  // namespace tarvine::models::templates
