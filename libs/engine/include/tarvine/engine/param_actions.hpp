#pragma once

// The actions on one animatable parameter of a clip and on a clip's effect
// list. Each looks the clip up first ("unknown clip" before anything of the
// payload is examined), copies it, runs one model edit and leaves a
// RestoreClip entry holding the copy.

#include <expected>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"

namespace tarvine::engine::action {

std::expected<UndoEntryPtr, EngineError> set_param_keyframe(EditContext& ctx,
                                                            SetParamKeyframe payload);
std::expected<UndoEntryPtr, EngineError> remove_param_keyframe(EditContext& ctx,
                                                               RemoveParamKeyframe payload);
std::expected<UndoEntryPtr, EngineError> set_param_constant(EditContext& ctx,
                                                            SetParamConstant payload);
std::expected<UndoEntryPtr, EngineError> apply_easing_preset(EditContext& ctx,
                                                             ApplyEasingPreset payload);

std::expected<UndoEntryPtr, EngineError> add_effect(EditContext& ctx, const AddEffect& payload);
std::expected<UndoEntryPtr, EngineError> remove_effect(EditContext& ctx, RemoveEffect payload);
std::expected<UndoEntryPtr, EngineError> move_effect(EditContext& ctx, MoveEffect payload);
std::expected<UndoEntryPtr, EngineError> set_effect_param(EditContext& ctx, SetEffectParam payload);

}  // namespace tarvine::engine::action
