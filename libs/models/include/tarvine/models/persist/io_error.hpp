#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "tarvine/models/model_error.hpp"

namespace tarvine::models::persist {

// The platform's classification of a failed file operation, as far as the
// callers of the project file care to tell the cases apart.
enum class IoErrorKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InvalidInput,
    InvalidData,
    WriteZero,
    Interrupted,
    StorageFull,
    Other,
};

// A failed save or file operation: a kind and a text whose context comes
// first ("could not sync the temporary project: Input/output error").
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string message;

    bool operator==(const IoError&) const = default;

    // The error of a failed system call: kind from errno, text from strerror.
    [[nodiscard]] static IoError from_errno(int err);
    // `context`: `cause's text`, keeping the cause's kind.
    [[nodiscard]] static IoError with_context(std::string_view context, const IoError& cause);
};

[[nodiscard]] std::string_view to_string(IoErrorKind kind);
[[nodiscard]] IoErrorKind io_error_kind_from_errno(int err);

// Opening a project or template turns an I/O failure into an invalid file
// carrying the failure's own text.
[[nodiscard]] ModelError to_model_error(const IoError& e);

std::ostream& operator<<(std::ostream& os, const IoError& e);

}  // namespace tarvine::models::persist
