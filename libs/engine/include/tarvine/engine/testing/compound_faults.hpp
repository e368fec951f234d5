#pragma once

// A seam for tests of the compound edits' rollback paths. The edits ask the
// installed hook before each of their steps and before each rollback step;
// a returned error is taken as that step's failure and the step is not
// performed. Nothing is installed outside tests.

#include <functional>
#include <optional>
#include <string_view>

#include "tarvine/engine/engine_error.hpp"

namespace tarvine::engine::testing {

// Steps are named "<edit>.<step>": "ripple_insert.insert",
// "ripple_insert.rollback", "freeze_frame.unlink", "freeze_frame.split",
// "freeze_frame.shift", "freeze_frame.insert", "freeze_frame.rollback",
// "extract_audio.track", "extract_audio.clip", "extract_audio.link",
// "extract_audio.rollback".
using CompoundFaultHook = std::function<std::optional<EngineError>(std::string_view step)>;

// Installs the hook (an empty one removes it); returns the one it replaces.
CompoundFaultHook set_compound_fault_hook(CompoundFaultHook hook);

// The hook's answer for a step; none when no hook is installed.
[[nodiscard]] std::optional<EngineError> compound_fault(std::string_view step);

}  // namespace tarvine::engine::testing
