#include "tarvine/ai/wire/dtos/timeline.hpp"

#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::timeline {

namespace {

constexpr FieldDecl kSplitClip[] = {
    field<&SplitClip::clip>("clip"),
    field<&SplitClip::at>("at", "Timeline position of the cut, in seconds. Must fall strictly inside\nthe clip."),
};

constexpr FieldDecl kTrimClip[] = {
    field<&TrimClip::clip>("clip"),
    field<&TrimClip::start>("start", "New timeline start of the clip, in seconds."),
    field<&TrimClip::duration>("duration", "New clip length, in seconds."),
};

constexpr FieldDecl kMoveClip[] = {
    field<&MoveClip::clip>("clip"),
    field<&MoveClip::to_track>("to_track", "Destination track id (may be the clip's current track)."),
    field<&MoveClip::start>("start", "New timeline start, in seconds."),
};

constexpr FieldDecl kRemoveClip[] = {field<&RemoveClip::clip>("clip")};
constexpr FieldDecl kRemoveTrack[] = {field<&RemoveTrack::track>("track")};
constexpr FieldDecl kSetTrackEnabled[] = {field<&SetTrackEnabled::track>("track"),
                                          field<&SetTrackEnabled::enabled>("enabled")};
constexpr FieldDecl kSetTrackMuted[] = {field<&SetTrackMuted::track>("track"),
                                        field<&SetTrackMuted::muted>("muted")};
constexpr FieldDecl kSetTrackLocked[] = {field<&SetTrackLocked::track>("track"),
                                         field<&SetTrackLocked::locked>("locked")};
constexpr FieldDecl kRippleDelete[] = {field<&RippleDelete::clip>("clip")};

constexpr FieldDecl kShiftClips[] = {
    field<&ShiftClips::track>("track"),
    field<&ShiftClips::from>("from", "Clips starting at or after this timeline position (seconds) shift."),
    field<&ShiftClips::delta>("delta", "Signed shift amount in seconds."),
};

constexpr FieldDecl kRippleInsert[] = {
    field<&RippleInsert::track>("track", "Target track id (video or audio)."),
    field<&RippleInsert::media>("media", "Media pool id of the source file."),
    field<&RippleInsert::source_start>("source_start", "In-point within the source media, in seconds."),
    field<&RippleInsert::source_duration>("source_duration", "Length of the source range to use, in seconds."),
    field<&RippleInsert::at>("at", "Timeline position of the insert, in seconds."),
};

// The list bounds are the model's guide; the validator judges the count.
constexpr FieldDecl kLinkClips[] = {
    field<&LinkClips::clips>("clips", "Ids of the clips to link (at least two).").length(2, 64),
};

constexpr FieldDecl kUnlinkClips[] = {
    field<&UnlinkClips::clips>("clips",
                               "Ids of linked clips whose complete groups should be dissolved. List\n"
                               "each clip id once; callers do not need to enumerate every group member.")
        .length(1, 64),
};

constexpr VariantDecl kMarkerColors[] = {
    {.name = "teal"}, {.name = "blue"},   {.name = "purple"}, {.name = "pink"},
    {.name = "red"},  {.name = "orange"}, {.name = "yellow"}, {.name = "green"},
};

constexpr EnumDecl kMarkerColor{
    .name = "WireMarkerColor",
    .description = "Marker flag colors (the editor's fixed palette).",
    .variants = kMarkerColors,
};

constexpr VariantDecl kCanvasAspects[] = {
    {.name = "auto",
     .description = "Follow the footage: canvas shape and size derive from the largest\n"
                    "video media on the timeline (the default)."},
    {.name = "16:9"},
    {.name = "9:16"},
    {.name = "1:1"},
    {.name = "4:5"},
    {.name = "21:9"},
};

constexpr EnumDecl kCanvasAspect{
    .name = "WireCanvasAspect",
    .description = "Canvas aspect-ratio presets the agent may pick.",
    .variants = kCanvasAspects,
};

constexpr FieldDecl kAddMarker[] = {
    field<&AddMarker::at>("at", "Timeline position of the marker, in seconds."),
    field<&AddMarker::name>("name",
                            "Short label shown beside the flag (e.g. \"Drop\", \"Beat 1\"). Omit for\n"
                            "an unnamed marker."),
    field<&AddMarker::color>("color", "Flag color. Omit to cycle the palette automatically."),
};

constexpr FieldDecl kRemoveMarker[] = {field<&RemoveMarker::marker>("marker", "The marker to remove.")};

constexpr FieldDecl kSetMarker[] = {
    field<&SetMarker::marker>("marker", "The marker to change."),
    field<&SetMarker::at>("at", "New timeline position in seconds. Omit to keep the position."),
    field<&SetMarker::name>("name", "New label (\"\" clears it). Omit to keep the name."),
    field<&SetMarker::color>("color", "New flag color. Omit to keep the color."),
};

constexpr FieldDecl kSetCanvas[] = {
    field<&SetCanvas::aspect>("aspect",
                              "Canvas aspect preset: \"auto\" follows the footage; \"16:9\", \"9:16\",\n"
                              "\"1:1\", \"4:5\", and \"21:9\" fix the shape (clips re-fit automatically).\n"
                              "Omit to keep the current preset."),
    field<&SetCanvas::background>("background",
                                  "Canvas background color as `[red, green, blue]`, each 0-255. Omit\n"
                                  "to keep the current background."),
};

}  // namespace

const EnumDecl& enum_declaration(WireMarkerColor) { return kMarkerColor; }
const EnumDecl& enum_declaration(WireCanvasAspect) { return kCanvasAspect; }

const RecordDecl& SplitClip::declaration() {
    static constexpr RecordDecl d{"SplitClip", "Split a clip at a timeline position into two abutting clips.",
                                  kSplitClip};
    return d;
}
Decoded<SplitClip> SplitClip::deserialize(const Json& v) { return decode_record<SplitClip>(v); }

const RecordDecl& TrimClip::declaration() {
    static constexpr RecordDecl d{"TrimClip",
                                  "Re-place / trim a clip to a new timeline range. Trimming the head of a\n"
                                  "media clip advances its source in-point to match (like dragging a trim\n"
                                  "handle).",
                                  kTrimClip};
    return d;
}
Decoded<TrimClip> TrimClip::deserialize(const Json& v) { return decode_record<TrimClip>(v); }

const RecordDecl& MoveClip::declaration() {
    static constexpr RecordDecl d{"MoveClip", "Move a clip to a track at a new start time, keeping its duration.",
                                  kMoveClip};
    return d;
}
Decoded<MoveClip> MoveClip::deserialize(const Json& v) { return decode_record<MoveClip>(v); }

const RecordDecl& RemoveClip::declaration() {
    static constexpr RecordDecl d{"RemoveClip", "Remove a clip, leaving a gap where it sat.", kRemoveClip};
    return d;
}
Decoded<RemoveClip> RemoveClip::deserialize(const Json& v) { return decode_record<RemoveClip>(v); }

const RecordDecl& RemoveTrack::declaration() {
    static constexpr RecordDecl d{"RemoveTrack", "Remove a track and any clips still on it.", kRemoveTrack};
    return d;
}
Decoded<RemoveTrack> RemoveTrack::deserialize(const Json& v) { return decode_record<RemoveTrack>(v); }

const RecordDecl& SetTrackEnabled::declaration() {
    static constexpr RecordDecl d{"SetTrackEnabled", "Toggle whether a visual track contributes to the composite.",
                                  kSetTrackEnabled};
    return d;
}
Decoded<SetTrackEnabled> SetTrackEnabled::deserialize(const Json& v) { return decode_record<SetTrackEnabled>(v); }

const RecordDecl& SetTrackMuted::declaration() {
    static constexpr RecordDecl d{"SetTrackMuted", "Toggle whether an audio track is silenced.", kSetTrackMuted};
    return d;
}
Decoded<SetTrackMuted> SetTrackMuted::deserialize(const Json& v) { return decode_record<SetTrackMuted>(v); }

const RecordDecl& SetTrackLocked::declaration() {
    static constexpr RecordDecl d{"SetTrackLocked",
                                  "Toggle whether a track's clips are editable (selection / move / trim).",
                                  kSetTrackLocked};
    return d;
}
Decoded<SetTrackLocked> SetTrackLocked::deserialize(const Json& v) { return decode_record<SetTrackLocked>(v); }

const RecordDecl& RippleDelete::declaration() {
    static constexpr RecordDecl d{"RippleDelete",
                                  "Remove a clip and slide later clips on its track left to close the gap.",
                                  kRippleDelete};
    return d;
}
Decoded<RippleDelete> RippleDelete::deserialize(const Json& v) { return decode_record<RippleDelete>(v); }

const RecordDecl& ShiftClips::declaration() {
    static constexpr RecordDecl d{"ShiftClips",
                                  "Shift every clip on a track that starts at or after `from` by `delta`\n"
                                  "seconds (negative shifts left). Rejected if a left shift would collide\n"
                                  "with an earlier clip or push a clip before time 0.",
                                  kShiftClips};
    return d;
}
Decoded<ShiftClips> ShiftClips::deserialize(const Json& v) { return decode_record<ShiftClips>(v); }

const RecordDecl& RippleInsert::declaration() {
    static constexpr RecordDecl d{"RippleInsert",
                                  "Insert a trimmed range of media at a timeline position, first shifting\n"
                                  "every clip at or after that position right to make room.",
                                  kRippleInsert};
    return d;
}
Decoded<RippleInsert> RippleInsert::deserialize(const Json& v) { return decode_record<RippleInsert>(v); }

const RecordDecl& LinkClips::declaration() {
    static constexpr RecordDecl d{"LinkClips",
                                  "Put two or more clips into one link group: linked clips select, move,\n"
                                  "and trim together. Replaces any previous links on those clips.",
                                  kLinkClips};
    return d;
}
Decoded<LinkClips> LinkClips::deserialize(const Json& v) { return decode_record<LinkClips>(v); }

const RecordDecl& UnlinkClips::declaration() {
    static constexpr RecordDecl d{"UnlinkClips",
                                  "Dissolve every link group touched by one or more clips. Naming any member\n"
                                  "clears the complete group; distinct members of the same group are harmless\n"
                                  "and coalesced by the engine.",
                                  kUnlinkClips};
    return d;
}
Decoded<UnlinkClips> UnlinkClips::deserialize(const Json& v) { return decode_record<UnlinkClips>(v); }

const RecordDecl& AddMarker::declaration() {
    static constexpr RecordDecl d{"AddMarker",
                                  "Drop a named, colored marker on the timeline ruler \u2014 an anchor for\n"
                                  "navigation and for aligning edits (\"cut at the marker\", beat sync).",
                                  kAddMarker};
    return d;
}
Decoded<AddMarker> AddMarker::deserialize(const Json& v) { return decode_record<AddMarker>(v); }

const RecordDecl& RemoveMarker::declaration() {
    static constexpr RecordDecl d{"RemoveMarker", "Remove a timeline marker.", kRemoveMarker};
    return d;
}
Decoded<RemoveMarker> RemoveMarker::deserialize(const Json& v) { return decode_record<RemoveMarker>(v); }

const RecordDecl& SetMarker::declaration() {
    static constexpr RecordDecl d{"SetMarker",
                                  "Move, rename, or recolor an existing timeline marker. Omitted fields\n"
                                  "keep their current value.",
                                  kSetMarker};
    return d;
}
Decoded<SetMarker> SetMarker::deserialize(const Json& v) { return decode_record<SetMarker>(v); }

const RecordDecl& SetCanvas::declaration() {
    static constexpr RecordDecl d{"SetCanvas",
                                  "Set the project canvas: the aspect-ratio preset the composite renders\n"
                                  "at, and/or the background color shown where no clip covers the canvas.\n"
                                  "Omitted fields keep their current value.",
                                  kSetCanvas};
    return d;
}
Decoded<SetCanvas> SetCanvas::deserialize(const Json& v) { return decode_record<SetCanvas>(v); }

}  // namespace tarvine::ai::wire::dtos::timeline
