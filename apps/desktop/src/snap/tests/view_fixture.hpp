#pragma once

// Small timeline views written inline by the tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::test {

namespace ui = ui_contract;

inline constexpr std::int32_t kVideo = 0;
inline constexpr std::int32_t kAudio = 1;
inline constexpr std::int32_t kText = 2;

struct ClipSpec {
    std::string id;
    std::int32_t start = 0;
    std::int32_t duration = 1;
    std::string link = {};
    std::int32_t head_room = 0;
    std::int32_t tail_room = 0;
    std::vector<std::int32_t> beats = {};
};

struct TrackSpec {
    std::string id;
    std::int32_t kind = kVideo;
    std::vector<ClipSpec> clips = {};
    bool main = false;
    bool locked = false;
};

// Each track's colour carries its kind in red and its id length in green, so
// a ghost's colour shows which track it was taken from.
inline ui::ProjectViewData make_view(const std::vector<TrackSpec>& tracks, std::vector<std::int32_t> markers = {}) {
    ui::ProjectViewData v;
    v.frame_rate_num = 30;
    v.frame_rate_den = 1;
    for (const TrackSpec& t : tracks) {
        ui::TrackRowData row;
        row.id = t.id;
        row.kind = t.kind;
        row.main = t.main;
        row.locked = t.locked;
        row.color = {static_cast<std::uint8_t>(t.kind), static_cast<std::uint8_t>(t.id.size()), 0, 255};
        for (const ClipSpec& c : t.clips) {
            ui::ClipRowData clip;
            clip.id = c.id;
            clip.link_group = c.link;
            clip.start_tick = c.start;
            clip.duration_ticks = c.duration;
            clip.start = {c.start, {30, 1}};
            clip.duration = {c.duration, {30, 1}};
            clip.head_room = c.head_room;
            clip.tail_room = c.tail_room;
            clip.beat_ticks = c.beats;
            row.clips.push_back(std::move(clip));
        }
        v.tracks.push_back(std::move(row));
    }
    for (const std::int32_t m : markers) {
        ui::MarkerRowData marker;
        marker.id = std::to_string(v.markers.size() + 1);
        marker.tick = m;
        v.markers.push_back(std::move(marker));
    }
    return v;
}

inline ui::RowColor colour_of(const ui::ProjectViewData& v, std::size_t track) { return v.tracks.at(track).color; }

}  // namespace tarvine::desktop::test
