#include "preview_worker/project_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "tarvine/models/catalog.hpp"

namespace tarvine::desktop::preview_worker::publish {
namespace {

using ui_contract::saturate_i32;
__extension__ using i128 = __int128;

constexpr models::Rgba opaque(std::uint32_t rgb) {
    return models::Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb), 255};
}

// Video, Audio, Text, Sticker, Effect, Filter, Adjustment.
constexpr std::array<models::Rgba, 7> kKindColors{opaque(0x4A6FA5), opaque(0xC99846), opaque(0x5E8B7E),
                                                  opaque(0xBF6F4A), opaque(0x7B68A6), opaque(0x4A8C8C),
                                                  opaque(0x6C5B7B)};

// Teal, blue, purple, pink, red, orange, yellow, green.
constexpr std::array<models::Rgba, 8> kMarkerColors{opaque(0x00E5C7), opaque(0x4A9EF5), opaque(0xA77BF5),
                                                    opaque(0xF56FC0), opaque(0xF55A5A), opaque(0xF59A3C),
                                                    opaque(0xF0D04A), opaque(0x6FD85E)};

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : (c & (0x7F >> len));
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The raw stem bytes (file_stem_text makes them lossy; the name rule needs
// to know whether they were valid).
std::string raw_stem(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == ".") return {};
    if (name == "..") return name;
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

ui_contract::ClipSourceKind source_kind(const models::Clip& clip) {
    using K = ui_contract::ClipSourceKind;
    const models::Generator* g = clip.generator();
    if (g == nullptr) return K::Media;
    static constexpr std::array<K, 8> kinds{K::Text,   K::SolidColor, K::Shape,  K::Sticker,
                                            K::Lottie, K::Effect,     K::Filter, K::Adjustment};
    return kinds[g->value.index()];
}

std::int32_t to_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::llround(v));
}

// Source ticks of a media clip as timeline ticks at the clip's speed.
double source_to_timeline(std::int64_t source_ticks, const models::Clip& clip, core::Rational media_rate,
                          core::Rational timeline_rate) {
    if (!media_rate.valid() || !timeline_rate.valid() || clip.speed.num <= 0 || clip.speed.den <= 0) return 0;
    const double seconds = static_cast<double>(source_ticks) * media_rate.den / media_rate.num;
    const double speed = static_cast<double>(clip.speed.num) / clip.speed.den;
    return seconds / speed * timeline_rate.num / timeline_rate.den;
}

ui_contract::ClipRowData clip_row(const models::Project& project, const models::Clip& clip,
                                  const ProjectProjection& projection) {
    constexpr std::int32_t kUnbounded = std::numeric_limits<std::int32_t>::max();
    const core::Rational rate = project.timeline.frame_rate;
    ui_contract::ClipRowData row;
    row.id = std::to_string(clip.id.value);
    if (clip.link) row.link_group = std::to_string(clip.link->value);
    row.start = clip.timeline.start;
    row.duration = clip.timeline.duration;
    row.start_tick = saturate_i32(clip.timeline.start.value);
    row.duration_ticks = saturate_i32(clip.timeline.duration.value);
    row.transform = clip.transform;
    row.source_kind = source_kind(clip);
    row.head_room = kUnbounded;
    row.tail_room = kUnbounded;
    if (const auto* src = clip.media_source()) {
        if (const models::MediaSource* media = project.find_media(src->media)) {
            row.natural_width = saturate_i32(media->width);
            row.natural_height = saturate_i32(media->height);
            row.has_video = media->width > 0 || media->is_image;
            row.is_image = media->is_image;
            row.has_audio = media->has_audio;
            if (!media->is_image) {
                const core::Rational mrate = src->source.start.rate;
                const std::int64_t source_end = src->source.start.value + src->source.duration.value;
                row.head_room = std::max(0, to_i32(source_to_timeline(src->source.start.value, clip, mrate, rate)));
                row.tail_room = std::max(
                    0, to_i32(source_to_timeline(media->duration.value - source_end, clip, mrate, rate)));
            }
            for (std::int64_t beat : clip.beats) {
                const double local = source_to_timeline(beat - src->source.start.value, clip,
                                                        src->source.start.rate, rate);
                row.beat_ticks.push_back(to_i32(static_cast<double>(clip.timeline.start.value) + local));
            }
        }
    } else {
        if (auto it = projection.generator_sizes.find(clip.id); it != projection.generator_sizes.end()) {
            row.natural_width = saturate_i32(it->second.first);
            row.natural_height = saturate_i32(it->second.second);
        }
        if (const auto* text = clip.generator()->get<models::generator::Text>()) {
            row.is_text = true;
            row.text_align_h = text->style.align_h;
            row.text_align_v = text->style.align_v;
        }
        for (std::int64_t beat : clip.beats) row.beat_ticks.push_back(saturate_i32(clip.timeline.start.value + beat));
    }
    std::sort(row.beat_ticks.begin(), row.beat_ticks.end());
    return row;
}

ui_contract::TrackRowData track_row(const models::Project& project, const models::Track& track,
                                    const ProjectProjection& projection) {
    ui_contract::TrackRowData row;
    for (const models::Clip* clip : track.clips_sorted()) row.clips.push_back(clip_row(project, *clip, projection));
    for (const models::Transition& t : track.transitions) {
        const models::Clip* left = track.clip(t.left);
        if (left == nullptr) continue;
        const models::TransitionDef* def = models::transition_def(t.transition_id);
        row.transitions.push_back(ui_contract::TransitionRowData{
            def != nullptr ? std::string(def->label) : t.transition_id, std::to_string(t.left.value),
            t.transition_id, saturate_i32(left->timeline.start.value + left->timeline.duration.value),
            saturate_i32(t.duration)});
    }
    row.id = std::to_string(track.id.value);
    row.name = track.name;
    const auto kind = static_cast<std::size_t>(track.kind);
    row.color = kKindColors[std::min(kind, kKindColors.size() - 1)];
    row.kind = static_cast<std::int32_t>(kind);
    row.duck_source = track.duck_source;
    row.enabled = track.enabled;
    row.main = track.main;
    row.locked = track.locked;
    row.muted = track.muted;
    row.pinned = track.pinned;
    return row;
}

}  // namespace

std::string path_string(const models::MediaSource& media) {
    const std::string stem = raw_stem(media.path);
    if (!stem.empty() && valid_utf8(stem)) return stem;
    return fmt::format("Media {}", media.id.value);
}

std::string duration_text(core::RationalTime duration) {
    const core::Rational r = duration.rate;
    if (r.num <= 0 || r.den <= 0) return {};
    const i128 v = std::max<std::int64_t>(duration.value, 0);
    const i128 s128 = (v * r.den + r.num / 2) / r.num;
    const auto s = static_cast<std::int64_t>(s128);
    const std::int64_t h = s / 3600;
    const std::int64_t m = (s / 60) % 60;
    const std::int64_t sec = s % 60;
    if (s < 3600) return fmt::format("{:02}:{:02}", m, sec);
    return fmt::format("{}:{:02}:{:02}", h, m, sec);
}

std::int32_t duration_frames(core::RationalTime duration, core::Rational tl) {
    const core::Rational r = duration.rate;
    if (r.num <= 0 || r.den <= 0 || tl.num <= 0 || tl.den <= 0) return 0;
    if (r == tl) return saturate_i32(duration.value);
    const i128 num = static_cast<i128>(duration.value) * tl.num * r.den;
    const i128 den = static_cast<i128>(tl.den) * r.num;
    i128 q = num / den;
    const i128 rem = num % den;
    // Halves away from zero.
    if (rem != 0 && 2 * (rem < 0 ? -rem : rem) >= den) q += num < 0 ? -1 : 1;
    if (q > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (q < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(q);
}

ui_contract::ProjectViewData build_project_view(const ProjectProjection& projection) {
    const models::Project& project = projection.project;
    const models::Timeline& tl = project.timeline;
    ui_contract::ProjectViewData view;

    view.canvas_width = static_cast<float>(projection.canvas_width);
    view.canvas_height = static_cast<float>(projection.canvas_height);
    view.canvas_aspect = static_cast<std::int32_t>(tl.canvas.aspect);
    view.canvas_background = models::Rgba{tl.canvas.background[0], tl.canvas.background[1],
                                          tl.canvas.background[2], 255};

    std::unordered_map<models::MediaId, std::int32_t> uses;
    for (const models::TrackId id : tl.order) {
        const models::Track* track = tl.track(id);
        if (track == nullptr) continue;
        if (track->kind != models::TrackKind::Filter) view.tracks.push_back(track_row(project, *track, projection));
        for (const auto& [clip_id, clip] : track->clips) {
            if (const auto* src = clip.media_source()) ++uses[src->media];
        }
    }
    std::reverse(view.tracks.begin(), view.tracks.end());

    std::vector<const models::MediaSource*> media;
    for (const auto& [id, item] : project.media_iter()) media.push_back(&item);
    std::sort(media.begin(), media.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (const models::MediaSource* item : media) {
        ui_contract::MediaPoolRowData row;
        row.id = std::to_string(item->id.value);
        row.name = path_string(*item);
        row.path = item->path.string();
        row.duration_text = duration_text(item->duration);
        row.duration_frames = duration_frames(item->duration, tl.frame_rate);
        row.width = saturate_i32(item->width);
        row.height = saturate_i32(item->height);
        row.has_audio = item->has_audio;
        row.audio_only = item->has_audio && item->width == 0;
        row.is_image = item->is_image;
        row.missing = projection.missing_media.contains(item->id);
        if (auto it = uses.find(item->id); it != uses.end()) row.use_count = it->second;
        if (row.audio_only) view.audio_media.push_back(row);
        view.media.push_back(std::move(row));
    }

    const std::string id_text = std::to_string(project.id.value);
    view.project_id = id_text;
    view.sequence_id = id_text;
    view.name = project.name;
    view.sequence_name = "Sequence 1";
    view.agent_rules = project.metadata.agent_rules;
    view.frame_rate_num = tl.frame_rate.num;
    view.frame_rate_den = tl.frame_rate.den;

    for (const models::Marker& m : tl.markers) {
        const auto c = static_cast<std::size_t>(m.color);
        view.markers.push_back(ui_contract::MarkerRowData{std::string(models::file_name(m.color)),
                                                          std::to_string(m.id.value), m.name,
                                                          kMarkerColors[std::min(c, kMarkerColors.size() - 1)],
                                                          saturate_i32(m.tick.value)});
    }
    return view;
}

}  // namespace tarvine::desktop::preview_worker::publish
