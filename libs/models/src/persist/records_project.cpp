// The project document: project, metadata, media pool, timeline, tracks,
// markers and canvas.

#include <array>

#include "read_support.hpp"
#include "tarvine/models/persist/document_header.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/models/persist/sorted_pairs.hpp"

namespace tarvine::models::persist {

using namespace reading;

namespace {

constexpr std::array<std::string_view, 7> kTrackKindNames{"Video",  "Audio",  "Text",      "Sticker",
                                                          "Effect", "Filter", "Adjustment"};
constexpr std::array<std::string_view, 6> kAspectNames{"auto", "16:9", "9:16",
                                                       "1:1",  "4:5",  "21:9"};
constexpr std::array<std::string_view, 8> kMarkerColorNames{
    "teal", "blue", "purple", "pink", "red", "orange", "yellow", "green"};

constexpr std::array<std::string_view, 8> kMediaKeys{"id",         "path",     "width",     "height",
                                                     "frame_rate", "duration", "has_audio", "is_image"};
constexpr std::array<std::string_view, 11> kTrackKeys{
    "id",     "kind", "name",        "enabled", "muted",      "locked",
    "pinned", "main", "duck_source", "clips",   "transitions"};
constexpr std::array<std::string_view, 4> kMarkerKeys{"id", "tick", "name", "color"};
constexpr std::array<std::string_view, 2> kCanvasKeys{"aspect", "background"};
constexpr std::array<std::string_view, 6> kTimelineKeys{"frame_rate", "tracks",  "order",
                                                        "clip_index", "markers", "canvas"};
constexpr std::array<std::string_view, 3> kMetadataKeys{"description", "author", "agent_rules"};
constexpr std::array<std::string_view, 6> kProjectKeys{"schema", "id",    "name",
                                                       "metadata", "media", "timeline"};

template <class Id>
void write_id_key(JsonWriter& w, Id id) {
    w.write_u64(id.value);
}

}  // namespace

// ---------------------------------------------------------------- writing

void write_media_source(JsonWriter& w, const MediaSource& m) {
    w.begin_object();
    w.field_u64("id", m.id.value);
    w.field_path("path", m.path.native());
    w.field_u32("width", m.width);
    w.field_u32("height", m.height);
    w.key("frame_rate");
    write_rational(w, m.frame_rate);
    w.key("duration");
    write_rational_time(w, m.duration);
    w.field_bool("has_audio", m.has_audio);
    if (m.is_image) {
        w.field_bool("is_image", true);
    }
    w.end_object();
}

void write_marker(JsonWriter& w, const Marker& m) {
    w.begin_object();
    w.field_u64("id", m.id.value);
    w.key("tick");
    write_rational_time(w, m.tick);
    w.field_string("name", m.name);
    w.key("color");
    w.write_unit_variant(file_name(m.color));
    w.end_object();
}

void write_canvas(JsonWriter& w, const CanvasSettings& c) {
    w.begin_object();
    if (c.aspect != CanvasAspect::Auto) {
        w.key("aspect");
        w.write_unit_variant(file_name(c.aspect));
    }
    if (c.background != std::array<std::uint8_t, 3>{0, 0, 0}) {
        w.key("background");
        w.write_u8_list(c.background);
    }
    w.end_object();
}

void write_track(JsonWriter& w, const Track& t) {
    w.begin_object();
    w.field_u64("id", t.id.value);
    w.key("kind");
    w.write_unit_variant(to_string(t.kind));
    w.field_string("name", t.name);
    w.field_bool("enabled", t.enabled);
    w.field_bool("muted", t.muted);
    w.field_bool("locked", t.locked);
    w.field_bool("pinned", t.pinned);
    w.field_bool("main", t.main);
    w.field_bool("duck_source", t.duck_source);
    w.key("clips");
    write_sorted_pairs(w, t.clips, write_id_key<ClipId>,
                       [](JsonWriter& jw, const Clip& c) { write_clip(jw, c); });
    if (!t.transitions.empty()) {
        w.key("transitions");
        w.begin_array();
        for (const Transition& tr : t.transitions) {
            w.element();
            write_transition(w, tr);
        }
        w.end_array();
    }
    w.end_object();
}

void write_timeline(JsonWriter& w, const Timeline& t) {
    w.begin_object();
    w.key("frame_rate");
    write_rational(w, t.frame_rate);
    w.key("tracks");
    write_sorted_pairs(w, t.tracks, write_id_key<TrackId>,
                       [](JsonWriter& jw, const Track& tr) { write_track(jw, tr); });
    w.key("order");
    w.begin_array();
    for (const TrackId id : t.order) {
        w.element();
        w.write_u64(id.value);
    }
    w.end_array();
    w.key("clip_index");
    write_sorted_pairs(w, t.clip_index, write_id_key<ClipId>,
                       [](JsonWriter& jw, TrackId id) { jw.write_u64(id.value); });
    if (!t.markers.empty()) {
        w.key("markers");
        w.begin_array();
        for (const Marker& m : t.markers) {
            w.element();
            write_marker(w, m);
        }
        w.end_array();
    }
    if (!t.canvas.is_default()) {
        w.key("canvas");
        write_canvas(w, t.canvas);
    }
    w.end_object();
}

void write_metadata(JsonWriter& w, const ProjectMetadata& m) {
    w.begin_object();
    if (!m.description.empty()) {
        w.field_string("description", m.description);
    }
    if (m.author) {
        w.field_string("author", *m.author);
    }
    if (!m.agent_rules.empty()) {
        w.field_string("agent_rules", m.agent_rules);
    }
    w.end_object();
}

void serialize_project(JsonWriter& w, const Project& p, const ProjectSchema& schema) {
    w.begin_object();
    w.key("schema");
    write_schema(w, schema);
    w.field_u64("id", p.id.value);
    w.field_string("name", p.name);
    w.key("metadata");
    write_metadata(w, p.metadata);
    w.key("media");
    write_sorted_pairs(w, p.media, write_id_key<MediaId>,
                       [](JsonWriter& jw, const MediaSource& m) { write_media_source(jw, m); });
    w.key("timeline");
    write_timeline(w, p.timeline);
    w.end_object();
}

void serialize_project(JsonWriter& w, const Project& p) { serialize_project(w, p, p.schema); }

// ---------------------------------------------------------------- reading

ReadResult<MediaSource> read_media_source(const JsonValue& v) {
    MediaSource m{};
    static const Layout shape{"MediaSource", kMediaKeys, required_bits({0, 1, 2, 3, 4, 5, 6})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_id<MediaId>(f), m.id);
            case 1: return assign(read_path(f), m.path);
            case 2: return assign(read_u32(f), m.width);
            case 3: return assign(read_u32(f), m.height);
            case 4: return assign(read_rate(f), m.frame_rate);
            case 5: return assign(read_rational_time(f), m.duration);
            case 6: return assign(read_bool(f), m.has_audio);
            default: return assign(read_bool(f), m.is_image);
        }
    });
    return finish(std::move(ok), m);
}

ReadResult<Track> read_track(const JsonValue& v) {
    Track t{};
    t.enabled = false;
    static const Layout shape{"Track", kTrackKeys, required_bits({0, 1, 2, 3, 4, 9})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_id<TrackId>(f), t.id);
            case 1: return assign(read_enum<TrackKind>(f, kTrackKindNames), t.kind);
            case 2: return assign(read_string(f), t.name);
            case 3: return assign(read_bool(f), t.enabled);
            case 4: return assign(read_bool(f), t.muted);
            case 5: return assign(read_bool(f), t.locked);
            case 6: return assign(read_bool(f), t.pinned);
            case 7: return assign(read_bool(f), t.main);
            case 8: return assign(read_bool(f), t.duck_source);
            case 9: {
                std::unordered_map<ClipId, Clip> clips;
                auto r = read_pairs(
                    f, [](const JsonValue& k) { return read_id<ClipId>(k); },
                    [&](ClipId id, const JsonValue& c) -> Read<void> {
                        auto clip = read_clip(c);
                        if (!clip) {
                            return Fail(std::move(clip.error()));
                        }
                        clips.insert_or_assign(id, std::move(*clip));
                        return {};
                    });
                if (r) {
                    t.clips = std::move(clips);
                }
                return r;
            }
            default: return assign(read_list(f, read_transition), t.transitions);
        }
    });
    return finish(std::move(ok), t);
}

ReadResult<Marker> read_marker(const JsonValue& v) {
    Marker m{};
    static const Layout shape{"Marker", kMarkerKeys, all_required(4)};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_id<MarkerId>(f), m.id);
            case 1: return assign(read_rational_time(f), m.tick);
            case 2: return assign(read_string(f), m.name);
            default: return assign(read_enum<MarkerColor>(f, kMarkerColorNames), m.color);
        }
    });
    return finish(std::move(ok), m);
}

ReadResult<CanvasSettings> read_canvas(const JsonValue& v) {
    CanvasSettings c{};
    static const Layout shape{"CanvasSettings", kCanvasKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (i == 0) {
            return assign(read_enum<CanvasAspect>(f, kAspectNames), c.aspect);
        }
        std::array<std::uint8_t, 3> rgb{};
        auto r = read_fixed<3>(f, "an array of length 3", [&](std::size_t k, const JsonValue& e) {
            return assign(read_u8(e), rgb[k]);
        });
        if (r) {
            c.background = rgb;
        }
        return r;
    });
    return finish(std::move(ok), c);
}

ReadResult<Timeline> read_timeline(const JsonValue& v) {
    Timeline t{};
    static const Layout shape{"Timeline", kTimelineKeys, required_bits({0, 1, 2, 3})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_rate(f), t.frame_rate);
            case 1: {
                std::unordered_map<TrackId, Track> tracks;
                auto r = read_pairs(
                    f, [](const JsonValue& k) { return read_id<TrackId>(k); },
                    [&](TrackId id, const JsonValue& tv) -> Read<void> {
                        auto track = read_track(tv);
                        if (!track) {
                            return Fail(std::move(track.error()));
                        }
                        tracks.insert_or_assign(id, std::move(*track));
                        return {};
                    });
                if (r) {
                    t.tracks = std::move(tracks);
                }
                return r;
            }
            case 2: return assign(read_list(f, read_id<TrackId>), t.order);
            case 3: {
                std::unordered_map<ClipId, TrackId> index;
                auto r = read_pairs(
                    f, [](const JsonValue& k) { return read_id<ClipId>(k); },
                    [&](ClipId id, const JsonValue& tv) -> Read<void> {
                        auto track = read_id<TrackId>(tv);
                        if (!track) {
                            return Fail(std::move(track.error()));
                        }
                        index.insert_or_assign(id, *track);
                        return {};
                    });
                if (r) {
                    t.clip_index = std::move(index);
                }
                return r;
            }
            case 4: return assign(read_list(f, read_marker), t.markers);
            default: return assign(read_canvas(f), t.canvas);
        }
    });
    return finish(std::move(ok), t);
}

ReadResult<ProjectMetadata> read_metadata(const JsonValue& v) {
    ProjectMetadata m{};
    static const Layout shape{"ProjectMetadata", kMetadataKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_string(f), m.description);
            case 1: return assign(read_optional_string(f), m.author);
            default: return assign(read_string(f), m.agent_rules);
        }
    });
    return finish(std::move(ok), m);
}

std::size_t project_field_ident(std::string_view key) {
    if (key == "schema_version") {
        return 0;
    }
    for (std::size_t i = 0; i < kProjectKeys.size(); ++i) {
        if (kProjectKeys[i] == key) {
            return i;
        }
    }
    return kSkipField;
}

ReadResult<Project> read_project(const JsonValue& v) {
    Project p{};
    const Layout layout{"Project", kProjectKeys, all_required(6)};
    auto ok = read_record(v, layout, project_field_ident,
                          [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_schema_value(f), p.schema);
            case 1: return assign(read_id<ProjectId>(f), p.id);
            case 2: return assign(read_string(f), p.name);
            case 3: return assign(read_metadata(f), p.metadata);
            case 4: {
                std::unordered_map<MediaId, MediaSource> media;
                auto r = read_pairs(
                    f, [](const JsonValue& k) { return read_id<MediaId>(k); },
                    [&](MediaId id, const JsonValue& mv) -> Read<void> {
                        auto source = read_media_source(mv);
                        if (!source) {
                            return Fail(std::move(source.error()));
                        }
                        media.insert_or_assign(id, std::move(*source));
                        return {};
                    });
                if (r) {
                    p.media = std::move(media);
                }
                return r;
            }
            default: return assign(read_timeline(f), p.timeline);
        }
    });
    return finish(std::move(ok), p);
}

}  // namespace tarvine::models::persist
