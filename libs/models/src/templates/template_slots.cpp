#include "tarvine/models/template_instantiate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace tarvine::models::templates {

namespace {

__extension__ typedef __int128 i128;

constexpr i128 kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr i128 kI64Min = std::numeric_limits<std::int64_t>::min();

bool mul(i128& acc, i128 factor) { return !__builtin_mul_overflow(acc, factor, &acc); }

}  // namespace

std::expected<std::int64_t, ModelError> slot_media_need(ClipId slot, std::int64_t duration,
                                                       core::Rational timeline_rate, core::Rational speed,
                                                       core::Rational media_rate) {
    i128 numerator = duration;
    i128 divisor = timeline_rate.num;
    if (!mul(numerator, timeline_rate.den) || !mul(numerator, speed.num) ||
        !mul(numerator, media_rate.num) || !mul(divisor, speed.den) || !mul(divisor, media_rate.den)) {
        return std::unexpected(model_error::TimeOverflow{});
    }
    // A rate or speed with a zero part has no length to play; a negative
    // one has no meaning. Neither may reach the division.
    if (divisor <= 0) {
        return std::unexpected(ModelError::invalid_parameter(
            fmt::format("template slot {} cannot be filled: the timeline rate {}, the clip speed {} "
                        "and the media rate {} give no positive length",
                        slot.to_string(), timeline_rate.debug_string(), speed.debug_string(),
                        media_rate.debug_string())));
    }
    i128 need = numerator / divisor;
    if (numerator % divisor != 0 && numerator > 0) {
        ++need;
    }
    if (need < 1) {
        need = 1;
    }
    if (need > kI64Max) {
        return std::unexpected(model_error::TimeOverflow{});
    }
    return static_cast<std::int64_t>(need);
}

std::expected<std::int64_t, ModelError> slot_media_start(const std::optional<core::RationalTime>& start,
                                                        core::Rational media_rate) {
    if (!start || start->rate.num <= 0 || start->rate.den <= 0 || media_rate.num <= 0 ||
        media_rate.den <= 0) {
        return 0;
    }
    if (start->rate == media_rate) {
        return start->value;
    }
    // |value| < 2^63 and each factor < 2^31: the product stays below 2^125.
    const i128 numerator = i128{start->value} * start->rate.den * media_rate.num;
    const i128 divisor = i128{start->rate.num} * media_rate.den;
    i128 q = numerator / divisor;
    const i128 r = numerator % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor) {
        q += numerator < 0 ? -1 : 1;
    }
    if (q > kI64Max || q < kI64Min) {
        return std::unexpected(model_error::TimeOverflow{});
    }
    return static_cast<std::int64_t>(q);
}

PickKind pick_kind(const MediaSource& media) {
    if (media.is_image) {
        return PickKind::Image;
    }
    if (media.width != 0) {
        return PickKind::Video;
    }
    return media.has_audio ? PickKind::Audio : PickKind::Video;
}

bool slot_takes(SlotMedia accepts, PickKind kind) {
    switch (accepts) {
        case SlotMedia::Any: return kind != PickKind::Audio;
        case SlotMedia::VideoOnly: return kind == PickKind::Video;
        case SlotMedia::ImageOnly: return kind == PickKind::Image;
        case SlotMedia::AudioOnly: return kind == PickKind::Audio;
    }
    return false;
}

std::vector<ClipId> fill_slots(const Project& project) {
    std::vector<std::pair<std::uint32_t, ClipId>> marked;
    for (TrackId track_id : project.timeline.order) {
        const Track* track = project.timeline.track(track_id);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            if (clip.replaceable && clip.replaceable->accepts != SlotMedia::AudioOnly) {
                marked.emplace_back(clip.replaceable->order, clip_id);
            }
        }
    }
    // Clip ids are unique, so this order is total whatever the map order.
    std::sort(marked.begin(), marked.end());
    std::vector<ClipId> out;
    out.reserve(marked.size());
    for (const auto& [order, id] : marked) {
        out.push_back(id);
    }
    return out;
}

std::size_t slots(const Template& t) { return fill_slots(t.project).size(); }

}  // namespace tarvine::models::templates
