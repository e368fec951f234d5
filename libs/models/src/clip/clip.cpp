#include "tarvine/models/clip.hpp"

namespace tarvine::models {

Clip Clip::make(ClipId id, ClipSource content, core::TimeRange timeline) {
    Clip c;
    c.id = id;
    c.content = std::move(content);
    c.timeline = timeline;
    return c;
}

}  // namespace tarvine::models
