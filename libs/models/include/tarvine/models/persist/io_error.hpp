#pragma once

#include "tarvine/fs/io_error.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::models::persist {

// Saving and opening report the program's one I/O error.
using fs::IoError;
using fs::IoErrorKind;

// Opening a project or template turns an I/O failure into an invalid file
// carrying the failure's own text.
[[nodiscard]] ModelError to_model_error(const IoError& e);

}  // namespace tarvine::models::persist
