#include "preview_worker/handle_senders.hpp"

#include <optional>
#include <string>

#include "preview_worker/log.hpp"
#include "tarvine/fs/utf8.hpp"
#include "tarvine/models/speed_curve.hpp"

namespace tarvine::desktop::preview_worker::handle {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::handle";

}  // namespace

void send_speed_curve(const PreviewHandle& handle, std::string_view clip_id, std::string_view preset) {
    const std::string_view name = fs::utf8::trim_white_space(preset);
    std::optional<models::Param<float>> curve;
    if (!name.empty() && name != "normal" && name != "none") {
        auto keys = models::speed_ramp_preset(name);
        if (!keys) {
            log_event(kTarget, spdlog::level::warn, "set-speed-curve ignored: unknown preset",
                      {{"preset", std::string(name)}});
            return;
        }
        curve = models::Param<float>::keyframed(std::move(*keys));
    }
    // A worker that has ended took the project with it: nothing to tell.
    (void)handle.send(command::SetSpeedCurve{std::string(clip_id), std::move(curve)});
}

void send_speed_curve_point(const PreviewHandle& handle, std::string_view clip_id, std::int32_t index, float value) {
    if (index < 0) {
        log_event(kTarget, spdlog::level::warn, "set-speed-curve-point ignored: negative index",
                  {{"index", std::to_string(index)}});
        return;
    }
    (void)handle.send(command::SetSpeedCurvePoint{std::string(clip_id), static_cast<std::uint64_t>(index), value});
}

}  // namespace tarvine::desktop::preview_worker::handle
