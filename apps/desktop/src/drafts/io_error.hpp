#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvine::desktop::drafts {

// What went wrong in a file-system step. The first group are the kinds the
// drafts code raises itself; the rest are what operating-system errors map to.
enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    InvalidInput,
    InvalidData,
    WriteZero,
    Interrupted,
    NotADirectory,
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

// A failed file-system step: a kind and the exact message shown to the user
// or logged. `os_error` keeps the errno an operating-system failure came
// from (0 when the drafts code raised the error itself).
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::string message;
    int os_error = 0;

    bool operator==(const IoError&) const = default;

    // The error of a failed system call: its kind and strerror's text.
    [[nodiscard]] static IoError from_errno(int err);
};

IoErrorKind io_error_kind_from_errno(int err);

// At most `n` Unicode scalar values of `text`, as a new string. `text` is
// advanced past what was taken, so a caller can continue from there.
// Ill-formed UTF-8 sequences count as one character each and are copied as
// they are.
std::string truncate_chars(std::string_view& text, std::size_t n);

// The path as text for messages: ill-formed UTF-8 replaced by U+FFFD, cut
// after 240 characters with "…" appended when it was cut.
std::string display_path(const std::filesystem::path& path);

// "{context}: '{path}'" with the given kind.
IoError io_error(IoErrorKind kind, std::string_view context, const std::filesystem::path& path);

// "{context} '{path}': {source message}" with the source's kind.
IoError io_error_with_source(const IoError& source, std::string_view context,
                             const std::filesystem::path& path);

// "invalid draft project path '{path}': {reason}", kind InvalidInput.
IoError invalid_input(const std::filesystem::path& path, std::string_view reason);

// Ill-formed UTF-8 sequences replaced by U+FFFD, one per maximal ill-formed
// subpart.
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace tarvine::desktop::drafts
