#pragma once

#include "tarvine/ai/json.hpp"
#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::ai::detail {

// A value of the project file's reader as the assistant's JSON value.
[[nodiscard]] Json to_json(const models::persist::JsonValue& v);

}  // namespace tarvine::ai::detail
