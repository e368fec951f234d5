#include "tarvine/engine/outcome.hpp"

#include <ostream>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::engine {
namespace {

template <class Id>
std::string wrap(std::string_view name, Id id) {
    std::string s(name);
    s += '(';
    s += id.debug_string();
    s += ')';
    return s;
}

std::string media_field(std::string_view name, models::MediaId media) {
    return std::string(name) + " { media: " + media.debug_string() + " }";
}

}  // namespace

std::string debug_string(const ProjectChange& c) {
    using namespace change;
    return std::visit(
        overloaded{
            [](const Created& v) { return wrap("Created", v.clip); },
            [](const CreatedTrack& v) { return wrap("CreatedTrack", v.track); },
            [](const Updated& v) { return wrap("Updated", v.clip); },
            [](const Removed& v) { return wrap("Removed", v.clip); },
            [](const RemovedTrack& v) { return wrap("RemovedTrack", v.track); },
            [](const ShiftedTrack& v) { return wrap("ShiftedTrack", v.track); },
            [](const UpdatedTrack& v) { return wrap("UpdatedTrack", v.track); },
            [](const CreatedMarker& v) { return wrap("CreatedMarker", v.marker); },
            [](const UpdatedMarker& v) { return wrap("UpdatedMarker", v.marker); },
            [](const RemovedMarker& v) { return wrap("RemovedMarker", v.marker); },
            [](const UpdatedCanvas&) { return std::string("UpdatedCanvas"); },
            [](const UpdatedProject&) { return std::string("UpdatedProject"); },
        },
        c);
}

std::string debug_string(const ApplyOutcome& o) {
    using namespace outcome;
    return std::visit(
        overloaded{
            [](const Edited& v) { return "Edited(" + debug_string(v.change) + ")"; },
            [](const Imported& v) { return media_field("Imported", v.media); },
            [](const RemovedMedia& v) { return media_field("RemovedMedia", v.media); },
            [](const Saved&) { return std::string("Saved"); },
            [](const Opened&) { return std::string("Opened"); },
            [](const Loaded&) { return std::string("Loaded"); },
            [](const Relinked& v) { return media_field("Relinked", v.media); },
            [](const Exported& v) { return "Exported { frames: " + std::to_string(v.frames) + " }"; },
            [](const SavedTemplate&) { return std::string("SavedTemplate"); },
            [](const AppliedTemplate&) { return std::string("AppliedTemplate"); },
        },
        o);
}

}  // namespace tarvine::engine

namespace tarvine::engine::outcome {
std::ostream& operator<<(std::ostream& os, const ApplyOutcome& o) { return os << debug_string(o); }
}  // namespace tarvine::engine::outcome
