#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvine::fs {

// What went wrong in a file-system step. The first group are kinds the
// program raises itself; the rest are what operating-system errors map to.
enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InvalidInput,
    InvalidData,
    WriteZero,
    Interrupted,
    TimedOut,
    IsADirectory,
    DirectoryNotEmpty,
    StorageFull,
    ReadOnlyFilesystem,
    FilesystemLoop,
    CrossesDevices,
    Unsupported,
    Other,
};

[[nodiscard]] std::string_view io_error_kind_name(IoErrorKind kind);
[[nodiscard]] IoErrorKind io_error_kind_from_errno(int err);

// A failed file-system step: a kind and the exact text shown to the user or
// logged, its context first ("could not sync the temporary project:
// Input/output error").
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string message;

    bool operator==(const IoError&) const = default;

    // The error of a failed system call: its kind and strerror's text.
    [[nodiscard]] static IoError from_errno(int err);
    // "{context}: {cause}", keeping the cause's kind.
    [[nodiscard]] static IoError with_context(std::string_view context, const IoError& cause);
};

std::ostream& operator<<(std::ostream& os, const IoError& e);

// The path as text for messages: ill-formed UTF-8 replaced by U+FFFD, cut
// after 240 characters with "…" appended when it was cut.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);

// "{context}: '{path}'" with the given kind.
[[nodiscard]] IoError io_error(IoErrorKind kind, std::string_view context, const std::filesystem::path& path);

// "{context} '{path}': {source}" with the source's kind.
[[nodiscard]] IoError io_error_with_source(const IoError& source, std::string_view context,
                                           const std::filesystem::path& path);

}  // namespace tarvine::fs
