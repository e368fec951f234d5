#pragma once

#include "tarvine/fs/io_error.hpp"

namespace tarvine::storage::detail {

// Whether `e` is exactly what a failed call with errno `err` gives; for the
// few errno values that have no kind of their own (ENOTDIR).
[[nodiscard]] inline bool is_os_error(const fs::IoError& e, int err) {
    return e == fs::IoError::from_errno(err);
}

[[nodiscard]] inline bool is_not_found(const fs::IoError& e) {
    return e.kind == fs::IoErrorKind::NotFound;
}

// Something is already at a name a rename or a create must not replace.
[[nodiscard]] inline bool is_taken(const fs::IoError& e) {
    return e.kind == fs::IoErrorKind::AlreadyExists || e.kind == fs::IoErrorKind::DirectoryNotEmpty;
}

}  // namespace tarvine::storage::detail
