#include "edit_dispatch.hpp"

#include "support.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::engine::action {

std::optional<std::expected<Dispatched, EngineError>> dispatch_edit(Action& action,
                                                                    EditContext& ctx) {
    (void)ctx;
    using Routed = std::optional<std::expected<Dispatched, EngineError>>;
    const auto empty_list = [](const std::vector<models::ClipId>& clips) -> Routed {
        if (clips.empty()) {
            return support::invalid_time_range();
        }
        return std::nullopt;
    };
    return std::visit(
        overloaded{
            [&](LinkClips& a) -> Routed { return empty_list(a.clips); },
            [&](UnlinkClips& a) -> Routed { return empty_list(a.clips); },
            [](auto&) -> Routed { return std::nullopt; },
        },
        action);
}

}  // namespace tarvine::engine::action
