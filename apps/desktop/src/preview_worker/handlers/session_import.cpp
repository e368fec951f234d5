#include "preview_worker/handlers/session_import.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/session_media.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/action.hpp"

namespace tarvine::desktop::preview_worker::import_drop {
namespace {

__extension__ using i128 = __int128;

void log_error(std::string_view text, std::initializer_list<LogField> fields = {}) {
    log_event(kImportDropTarget, spdlog::level::err, text, fields);
}

bool audio_only(const models::MediaSource& m) { return m.width == 0 && m.has_audio; }

std::vector<std::pair<std::int64_t, std::int64_t>> intervals_of(const models::Track& track) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const models::Clip* clip : track.clips_sorted()) {
        out.emplace_back(clip->timeline.start.value, clip->timeline.start.value + clip->timeline.duration.value);
    }
    return out;
}

// Where a magnet drop at `tick` goes in: before the first clip whose middle
// lies past the tick, else after the last clip.
std::int64_t ripple_point(std::span<const std::pair<std::int64_t, std::int64_t>> intervals, std::int64_t tick) {
    if (intervals.empty()) return 0;
    const std::int64_t q = std::max<std::int64_t>(tick, 0);
    std::int64_t latest = 0;
    for (const auto& [start, end] : intervals) {
        if (start + (end - start) / 2 > q) return start;
        latest = std::max(latest, end);
    }
    return latest;
}

}  // namespace

std::int64_t media_length_ticks(const models::MediaSource& media, core::Rational timeline_rate) {
    const i128 num_m = media.frame_rate.num;
    const i128 den_m = media.frame_rate.den;
    const i128 num_t = timeline_rate.num;
    const i128 den_t = timeline_rate.den;
    std::int64_t ticks = 0;
    if (num_m > 0 && den_m > 0 && num_t > 0 && den_t > 0) {
        const i128 top = static_cast<i128>(media.duration.value) * den_m * num_t;
        const i128 bottom = num_m * den_t;
        i128 q = top / bottom;
        const i128 r = top % bottom;
        // Halves away from zero.
        if (2 * (r < 0 ? -r : r) >= bottom) q += top < 0 ? -1 : 1;
        const i128 max = std::numeric_limits<std::int64_t>::max();
        const i128 min = std::numeric_limits<std::int64_t>::min();
        ticks = static_cast<std::int64_t>(std::clamp(q, min, max));
    }
    return std::max<std::int64_t>(ticks, 1);
}

core::TimeRange whole_source(const models::MediaSource& media) {
    return core::TimeRange{core::RationalTime{0, media.frame_rate},
                           core::RationalTime{media.duration.value, media.frame_rate}};
}

MediaOutcome import_media(engine::Engine& engine, const std::filesystem::path& path, const WorkerLinks& links) {
    auto applied = engine.apply(engine::action::ImportMedia{path});
    if (!applied) {
        const std::string text = fmt::format("import failed for {}: {}", path.string(), applied.error().message());
        log_error(text);
        return std::unexpected(text);
    }
    const auto* imported = std::get_if<engine::outcome::Imported>(&*applied);
    if (imported == nullptr) {
        const std::string text =
            fmt::format("unexpected import outcome for {}: {}", path.string(), engine::debug_string(*applied));
        log_error(text);
        return std::unexpected(text);
    }
    log_event(kImportDropTarget, spdlog::level::info, "imported media into pool",
              {{"media", imported->media.debug_string()},
               {"path", path.string()},
               {"pool", std::to_string(engine.project().media.size())}});
    const models::MediaSource* media = engine.project().find_media(imported->media);
    if (media == nullptr) {
        return std::unexpected(fmt::format("import succeeded for {} but media {} is missing from the pool",
                                           path.string(), imported->media.value));
    }
    PooledMedia result{media->path, media->id.value};
    project::announce_media(*media, links);
    publish::publish_projection(engine, links);
    return result;
}

std::vector<std::int64_t> first_fit_positions(std::span<const std::pair<std::int64_t, std::int64_t>> intervals,
                                              std::int64_t tick, std::span<const std::int64_t> lengths) {
    std::vector<std::int64_t> positions;
    positions.reserve(lengths.size());
    std::int64_t b = std::max<std::int64_t>(tick, 0);
    for (const std::int64_t length : lengths) {
        const std::int64_t c = std::max<std::int64_t>(length, 1);
        for (const auto& [start, end] : intervals) {
            if (start >= b + c) break;
            b = std::max(b, end);
        }
        positions.push_back(b);
        b += c;
    }
    return positions;
}

void place_dropped(engine::Engine& engine, std::span<const DroppedItem> batch, models::TrackKind kind,
                   std::int64_t row, std::int64_t tick, bool insert) {
    if (batch.empty()) return;
    const models::Timeline& timeline = engine.project().timeline;
    std::optional<models::TrackId> lane;
    const auto n = static_cast<std::int64_t>(timeline.order.size());
    if (row >= 0 && row < n) {
        const models::TrackId candidate = timeline.order[static_cast<std::size_t>(n - 1 - row)];
        const models::Track* track = timeline.track(candidate);
        if (track != nullptr && track->kind == kind && !track->locked) lane = candidate;
    }
    if (!lane && kind == models::TrackKind::Video) {
        if (auto main = timeline.main_track()) {
            const models::Track* track = timeline.track(*main);
            if (track != nullptr && track->clips.empty()) lane = *main;
        }
    }
    if (!lane) {
        auto made = edit_helpers::ensure_track(engine, kind, row);
        if (!made) {
            log_error(fmt::format("drop failed creating {} track: {}", models::to_string(kind), made.error()));
            return;
        }
        lane = *made;
    }

    const models::Track* track = engine.project().timeline.track(*lane);
    const auto intervals = intervals_of(*track);
    const bool ripple = insert && kind == models::TrackKind::Video && engine.project().timeline.main_track() == lane;
    std::vector<std::int64_t> lengths;
    for (const auto& item : batch) lengths.push_back(item.length);
    std::vector<std::int64_t> positions;
    if (ripple) {
        std::int64_t p = ripple_point(intervals, tick);
        for (const std::int64_t length : lengths) {
            positions.push_back(p);
            p += std::max<std::int64_t>(length, 1);
        }
    } else {
        positions = first_fit_positions(intervals, tick, lengths);
    }

    const core::Rational rate = engine.project().timeline.frame_rate;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const DroppedItem& item = batch[i];
        const core::RationalTime start{positions[i], rate};
        engine::Action action = ripple ? engine::Action(engine::action::RippleInsert{*lane, item.media, item.source, start})
                                       : engine::Action(engine::action::AddClip{*lane, item.media, item.source, start});
        auto applied = engine.apply(std::move(action));
        if (!applied) {
            log_error(fmt::format("drop placement failed: {}", applied.error().message()),
                      {{"media", item.media.to_string()},
                       {"lane", lane->to_string()},
                       {"start", std::to_string(positions[i])}});
            continue;
        }
        const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
        const auto* created = edited != nullptr ? std::get_if<models::project_change::Created>(&edited->change) : nullptr;
        if (created == nullptr) {
            log_error(fmt::format("unexpected drop placement outcome: {}", engine::debug_string(*applied)),
                      {{"media", item.media.to_string()}});
            continue;
        }
        log_event(kImportDropTarget, spdlog::level::info, "placed dropped file",
                  {{"clip", created->clip.to_string()},
                   {"lane", lane->to_string()},
                   {"media", item.media.to_string()},
                   {"start", std::to_string(positions[i])},
                   {"insert", ripple ? "true" : "false"}});
    }
}

void drop_os_files(engine::Engine& engine, const std::vector<std::filesystem::path>& paths,
                   std::optional<std::int64_t> drop_row, std::optional<std::int64_t> drop_tick, bool magnet,
                   const WorkerLinks& links) {
    if (!drop_row || !drop_tick) {
        for (const auto& path : paths) (void)import_media(engine, path, links);
        return;
    }
    engine.begin_history_group();
    std::vector<DroppedItem> visual;
    std::vector<DroppedItem> audio;
    std::vector<models::MediaId> imported;
    const core::Rational rate = engine.project().timeline.frame_rate;
    for (const auto& path : paths) {
        auto applied = engine.apply(engine::action::ImportMedia{path});
        if (!applied) {
            log_error(fmt::format("drop import failed, file skipped: {}", applied.error().message()),
                      {{"path", path.string()}});
            continue;
        }
        const auto* done = std::get_if<engine::outcome::Imported>(&*applied);
        if (done == nullptr) {
            log_error(fmt::format("unexpected drop-import outcome: {}", engine::debug_string(*applied)),
                      {{"path", path.string()}});
            continue;
        }
        const models::MediaSource* media = engine.project().find_media(done->media);
        if (media == nullptr) continue;
        DroppedItem item{media->id, whole_source(*media), media_length_ticks(*media, rate)};
        (audio_only(*media) ? audio : visual).push_back(item);
        imported.push_back(media->id);
    }
    place_dropped(engine, visual, models::TrackKind::Video, *drop_row, *drop_tick, magnet);
    place_dropped(engine, audio, models::TrackKind::Audio, *drop_row, *drop_tick, false);
    engine.commit_history_group();
    log_event(kImportDropTarget, spdlog::level::info, "placed OS file drop on the timeline",
              {{"files", std::to_string(paths.size())},
               {"placed", std::to_string(visual.size() + audio.size())},
               {"drop_row", std::to_string(*drop_row)},
               {"drop_tick", std::to_string(*drop_tick)}});
    for (const models::MediaId id : imported) {
        if (const models::MediaSource* media = engine.project().find_media(id)) project::announce_media(*media, links);
    }
    publish::publish_projection(engine, links);
}

}  // namespace tarvine::desktop::preview_worker::import_drop
