#include "wire_inspector/preview_requests.hpp"

#include <utility>

#include "tarvine/core/channel.hpp"

namespace tarvine::desktop::wire_inspector {

namespace command = preview_worker::command;

void preview_send_layer_styles(const preview_worker::PreviewHandle& sender, std::string clip_id,
                               models::LayerStyles styles) {
    (void)sender.send(command::SetLayerStyles{std::move(clip_id), std::move(styles)});
}

std::optional<models::Project> preview_request_project(const preview_worker::PreviewHandle& sender) {
    auto [reply, answer] = core::reply_channel<models::Project>();
    // A refused send hands the command back, reply slot included; dropping
    // it here is all the cleanup there is.
    if (!sender.send(command::ProjectSnapshot{std::move(reply)})) return std::nullopt;
    auto project = answer.recv();
    if (!project) return std::nullopt;
    return std::move(*project);
}

void preview_clear_styles_override(const preview_worker::PreviewHandle& sender, std::int32_t frame) {
    (void)sender.send(command::ClearStylesOverride{static_cast<std::int64_t>(frame)});
}

void preview_clear_generator_override(const preview_worker::PreviewHandle& sender, std::int32_t frame) {
    (void)sender.send(command::ClearGeneratorOverride{static_cast<std::int64_t>(frame)});
}

}  // namespace tarvine::desktop::wire_inspector
