#pragma once

#include <cstdint>
#include <string_view>

#include "preview_worker/handle.hpp"

// Inspector senders that run on the UI thread: they turn a ramp preset name
// or a ramp point edit into a command and refuse bad input before anything
// reaches the worker.
namespace tarvine::desktop::preview_worker::handle {

// "normal", "none" and the empty name (after trimming) remove the ramp.
void send_speed_curve(const PreviewHandle& handle, std::string_view clip_id, std::string_view preset);
void send_speed_curve_point(const PreviewHandle& handle, std::string_view clip_id, std::int32_t index, float value);

}  // namespace tarvine::desktop::preview_worker::handle
