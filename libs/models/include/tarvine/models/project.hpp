#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/media_source.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/schema.hpp"
#include "tarvine/models/timeline.hpp"

namespace tarvine::models {

struct ProjectMetadata {
    std::string description;
    std::optional<std::string> author;
    std::string agent_rules;
    bool operator==(const ProjectMetadata&) const = default;
};

// The root of the model: a media pool and one timeline. Copies are deep.
struct Project {
    ProjectSchema schema;
    ProjectId id;
    std::string name;
    ProjectMetadata metadata;
    std::unordered_map<MediaId, MediaSource> media;
    Timeline timeline;

    bool operator==(const Project&) const = default;

    // The current schema, a fresh ProjectId, empty metadata and pool, and an
    // empty timeline at `frame_rate`.
    [[nodiscard]] static std::expected<Project, ModelError> make(std::string name,
                                                                 core::Rational frame_rate);

    // The pool entry, or null.
    [[nodiscard]] const MediaSource* find_media(MediaId media_id) const;
    [[nodiscard]] const std::unordered_map<MediaId, MediaSource>& media_iter() const {
        return media;
    }
    [[nodiscard]] const Clip* clip(ClipId clip_id) const { return timeline.clip(clip_id); }
    [[nodiscard]] Clip* clip(ClipId clip_id) { return timeline.clip(clip_id); }

    // Inserts under the source's own id, replacing an entry with that id.
    MediaId add_media(MediaSource source);

    // ---- transitions (at the right end of `left`)
    [[nodiscard]] std::expected<void, ModelError> add_transition(ClipId left,
                                                                 std::string_view transition_id);
    [[nodiscard]] std::expected<void, ModelError> remove_transition(ClipId left);
    [[nodiscard]] std::expected<void, ModelError> set_transition(ClipId left,
                                                                 std::int64_t duration);
    // Each existing track of the snapshot gets its list back; others keep theirs.
    void restore_transitions(TransitionsSnapshot snapshot);
};

}  // namespace tarvine::models
