#include "ui_contract/timeline_globals.hpp"

namespace tarvine::desktop::ui_contract {

void ViewStateGlobal::set_selection(const SelectionState& selection) {
    set_selected_clip_ids(selection.clip_ids);
    set_selected_track_id(selection.track_id);
    set_selected_clip_id(selection.clip_id);
}

double QueryGlobal::content_width(const ProjectView& view, double zoom) {
    const TimelineExtent extent = timeline_extent(view);
    const ProjectViewData& data = view.data();
    // A view without a usable rate (the default record) gets no tail rather
    // than a division by zero.
    const double fps = data.frame_rate_den > 0 && data.frame_rate_num > 0
                           ? static_cast<double>(data.frame_rate_num) / data.frame_rate_den
                           : 0.0;
    return zoom * (static_cast<double>(extent.extent) + 5.0 * fps);
}

}  // namespace tarvine::desktop::ui_contract
