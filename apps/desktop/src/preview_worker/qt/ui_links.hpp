#pragma once

// The Qt side of the preview worker's posts: each port posts one closure to
// the UI thread, where it upgrades its global's thread-bound handle and
// writes through the UI contract's writers. A closure that finds the global
// gone, or runs on another thread, does nothing.

#include <memory>

#include "preview_worker/links.hpp"
#include "ui_contract/thread_weak.hpp"
#include "ui_contract/ui_poster.hpp"

namespace tarvine::desktop::ui_contract {
class TimelineGlobal;
class ExportGlobal;
class PreviewGlobal;
}  // namespace tarvine::desktop::ui_contract

namespace tarvine::desktop::preview_worker::qt {

// Made on the UI thread.
std::shared_ptr<TimelineUi> timeline_ui(ui_contract::UiPoster poster,
                                        ui_contract::ThreadWeak<ui_contract::TimelineGlobal> timeline);
std::shared_ptr<ExportUi> export_ui(ui_contract::UiPoster poster,
                                    ui_contract::ThreadWeak<ui_contract::ExportGlobal> exported);
std::shared_ptr<FrameTarget> frame_target(ui_contract::UiPoster poster,
                                          ui_contract::ThreadWeak<ui_contract::PreviewGlobal> preview);

// An image over the frame's own pixels: the frame stays alive until the
// image and every copy of it are gone.
[[nodiscard]] QImage image_of(Frame frame);

}  // namespace tarvine::desktop::preview_worker::qt
