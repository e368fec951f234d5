// Whole-project documents: the bytes of a save, the opening road, and the
// reference checks that a loaded project must pass before the model's
// invariants are restored.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "tarvine/models/persist/atomic_save.hpp"
#include "tarvine/models/persist/document_header.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/fs/utf8.hpp"

namespace tarvine::models::persist {

namespace {

template <class Map>
std::vector<typename Map::key_type> sorted_keys(const Map& m) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(m.size());
    for (const auto& [k, v] : m) {
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

std::expected<void, ModelError> repair_project_references(Project& p) {
    // Walk everything in id order so that the error reported for a file
    // with several faults is always the same one.
    for (const MediaId key : sorted_keys(p.media)) {
        const MediaSource& m = p.media.at(key);
        if (m.id != key) {
            return std::unexpected(ModelError::invalid_project_file(
                fmt::format("media source listed under id {} has id {}", key.value, m.id.value)));
        }
    }
    Timeline& t = p.timeline;
    std::unordered_map<ClipId, TrackId> index;
    const std::vector<TrackId> track_ids = sorted_keys(t.tracks);
    for (const TrackId key : track_ids) {
        const Track& track = t.tracks.at(key);
        if (track.id != key) {
            return std::unexpected(ModelError::invalid_project_file(
                fmt::format("track listed under id {} has id {}", key.value, track.id.value)));
        }
        for (const ClipId clip_key : sorted_keys(track.clips)) {
            const Clip& clip = track.clips.at(clip_key);
            if (clip.id != clip_key) {
                return std::unexpected(ModelError::invalid_project_file(fmt::format(
                    "clip listed under id {} has id {}", clip_key.value, clip.id.value)));
            }
            const auto [it, inserted] = index.emplace(clip_key, key);
            if (!inserted) {
                return std::unexpected(ModelError::invalid_project_file(
                    fmt::format("clip {} is on two tracks ({} and {})", clip_key.value,
                                it->second.value, key.value)));
            }
            // Nothing could play, relink or show such a clip; which file it
            // meant is lost, so the file is refused rather than guessed at.
            if (const auto* media = clip.media_source(); media != nullptr && !p.media.contains(media->media)) {
                return std::unexpected(ModelError::invalid_project_file(
                    fmt::format("clip {} plays media {}, which is not in the project's media pool",
                                clip_key.value, media->media.value)));
            }
        }
    }
    // The index is derived data: a stale copy would hide clips from every
    // lookup by id, so it is rebuilt from the tracks.
    t.clip_index = std::move(index);

    std::vector<TrackId> order;
    order.reserve(t.tracks.size());
    std::unordered_set<TrackId> listed;
    for (const TrackId id : t.order) {
        if (t.tracks.contains(id) && listed.insert(id).second) {
            order.push_back(id);
        }
    }
    for (const TrackId id : track_ids) {
        if (listed.insert(id).second) {
            order.push_back(id);
        }
    }
    t.order = std::move(order);
    return {};
}

std::expected<std::string, IoError> serialize_project_document(const Project& p) {
    JsonWriter w;
    serialize_project(w, p, saved_schema(p.schema));
    return std::move(w).finish();
}

std::expected<void, IoError> save_project(const Project& p,
                                          const std::filesystem::path& destination) {
    JsonWriter w;
    serialize_project(w, p, saved_schema(p.schema));
    return save_document(destination, std::move(w));
}

std::expected<Project, ModelError> decode_project_document(std::string_view text) {
    auto doc = open_project_document(text);
    if (!doc) {
        return std::unexpected(std::move(doc.error()));
    }
    auto project = read_project(doc->root);
    if (!project) {
        return std::unexpected(to_model_error(project.error(), text));
    }
    project->schema = std::move(doc->schema);
    if (auto r = repair_project_references(*project); !r) {
        return std::unexpected(std::move(r.error()));
    }
    project->timeline.ensure_single_main_track();
    project->timeline.sort_track_order();
    return std::move(*project);
}

std::expected<Project, ModelError> load_project(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int err = errno;
        return std::unexpected(to_model_error(IoError::from_errno(err != 0 ? err : ENOENT)));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::unexpected(to_model_error(IoError::from_errno(EIO)));
    }
    if (!fs::is_valid_utf8(text)) {
        return std::unexpected(
            ModelError::invalid_project_file("stream did not contain valid UTF-8"));
    }
    return decode_project_document(text);
}

}  // namespace tarvine::models::persist
