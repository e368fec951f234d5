#pragma once

// One staged tool call of an assistant's plan, as the plan bridge replays it
// on the live project. The assistant's decoded edit-tool call stands behind
// it; the bridge needs only these four things of it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "preview_worker/command.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::preview_worker {

// Placeholder as the plan recorded it -> the id the replay created.
using IdMap = std::unordered_map<std::uint64_t, std::uint64_t>;

class PlanCall {
public:
    virtual ~PlanCall() = default;

    // Rewrites the call's clip, track and marker id fields through the
    // matching map; an id missing from its map stays as it is.
    virtual void remap_ids(const IdMap& clips, const IdMap& tracks, const IdMap& markers) = 0;
    // The edit tool's name, "move_clip".
    [[nodiscard]] virtual std::string_view tool_name() const = 0;
    // The clip the call acts on, when it names one.
    [[nodiscard]] virtual std::optional<models::ClipId> clip() const = 0;
    // Checks the call against `project` and lowers it to one engine action,
    // or answers the rejection text. Changes nothing.
    [[nodiscard]] virtual std::expected<engine::Action, std::string> validate(
        const models::Project& project) const = 0;
};

template <class Call, class... Args>
[[nodiscard]] PlanCallPtr make_plan_call(Args&&... args) {
    return PlanCallPtr(new Call(std::forward<Args>(args)...));
}

}  // namespace tarvine::desktop::preview_worker
