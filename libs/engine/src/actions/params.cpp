#include <cstdint>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "support.hpp"
#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/engine/param_actions.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using models::Project;

// ---- parameters and keyframes -------------------------------------------------

std::expected<UndoEntryPtr, EngineError> set_param_keyframe(EditContext& ctx,
                                                            SetParamKeyframe payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_param_keyframe(payload.clip, payload.target, payload.time, payload.value,
                                    payload.easing, payload.tangents);
    });
}

std::expected<UndoEntryPtr, EngineError> remove_param_keyframe(EditContext& ctx,
                                                               RemoveParamKeyframe payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.remove_param_keyframe(payload.clip, payload.target, payload.time);
    });
}

std::expected<UndoEntryPtr, EngineError> set_param_constant(EditContext& ctx,
                                                            SetParamConstant payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_param_constant(payload.clip, payload.target, payload.value);
    });
}

std::expected<UndoEntryPtr, EngineError> apply_easing_preset(EditContext& ctx,
                                                             ApplyEasingPreset payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.apply_easing_preset(payload.clip, payload.target, payload.time, payload.preset);
    });
}

// ---- effects --------------------------------------------------------------------

std::expected<UndoEntryPtr, EngineError> add_effect(EditContext& ctx, const AddEffect& payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.add_effect(payload.clip, payload.effect_id);
    });
}

std::expected<UndoEntryPtr, EngineError> remove_effect(EditContext& ctx, RemoveEffect payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.remove_effect(payload.clip, payload.index);
    });
}

std::expected<UndoEntryPtr, EngineError> move_effect(EditContext& ctx, MoveEffect payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.move_effect(payload.clip, payload.from_index, payload.to_index);
    });
}

std::expected<UndoEntryPtr, EngineError> set_effect_param(EditContext& ctx, SetEffectParam payload) {
    constexpr std::uint64_t kWidest = std::numeric_limits<std::uint32_t>::max();
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) -> std::expected<void, models::ModelError> {
        if (payload.param_index <= kWidest) {
            return p.set_effect_param(payload.clip, payload.effect_index,
                                      static_cast<std::uint32_t>(payload.param_index), payload.value);
        }
        // No effect has that many parameters: let the model make its checks
        // in their order with an index that names none, then report the
        // index as it was given rather than cut down to 32 bits.
        auto done = p.set_effect_param(payload.clip, payload.effect_index,
                                       static_cast<std::uint32_t>(kWidest), payload.value);
        if (done) {
            return done;
        }
        const models::Clip* clip = p.clip(payload.clip);
        if (clip != nullptr && payload.effect_index < clip->effects.size()) {
            const std::string& id = clip->effects[payload.effect_index].effect_id;
            const std::string widest = fmt::format("effect '{}' has no parameter at index {}", id, kWidest);
            if (done.error().message() == "invalid parameter: " + widest) {
                return std::unexpected(models::ModelError::invalid_parameter(
                    fmt::format("effect '{}' has no parameter at index {}", id, payload.param_index)));
            }
        }
        return done;
    });
}

}  // namespace tarvine::engine::action
