#include "tarvine/fs/io_error.hpp"

#include <cerrno>
#include <ostream>
#include <system_error>

#include <fmt/format.h>

#include "tarvine/fs/utf8.hpp"

namespace tarvine::fs {

namespace {

constexpr std::size_t kDisplayChars = 240;

}  // namespace

std::string_view io_error_kind_name(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound: return "NotFound";
        case IoErrorKind::PermissionDenied: return "PermissionDenied";
        case IoErrorKind::AlreadyExists: return "AlreadyExists";
        case IoErrorKind::InvalidInput: return "InvalidInput";
        case IoErrorKind::InvalidData: return "InvalidData";
        case IoErrorKind::WriteZero: return "WriteZero";
        case IoErrorKind::Interrupted: return "Interrupted";
        case IoErrorKind::TimedOut: return "TimedOut";
        case IoErrorKind::IsADirectory: return "IsADirectory";
        case IoErrorKind::DirectoryNotEmpty: return "DirectoryNotEmpty";
        case IoErrorKind::StorageFull: return "StorageFull";
        case IoErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
        case IoErrorKind::FilesystemLoop: return "FilesystemLoop";
        case IoErrorKind::CrossesDevices: return "CrossesDevices";
        case IoErrorKind::Unsupported: return "Unsupported";
        case IoErrorKind::Other: return "Other";
    }
    return "Other";
}

IoErrorKind io_error_kind_from_errno(int err) {
    switch (err) {
        case ENOENT: return IoErrorKind::NotFound;
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case EINVAL: return IoErrorKind::InvalidInput;
        case EINTR: return IoErrorKind::Interrupted;
        case ETIMEDOUT: return IoErrorKind::TimedOut;
        case EISDIR: return IoErrorKind::IsADirectory;
        case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        case EROFS: return IoErrorKind::ReadOnlyFilesystem;
        case ELOOP: return IoErrorKind::FilesystemLoop;
        case EXDEV: return IoErrorKind::CrossesDevices;
        case ENOSYS:
        case EOPNOTSUPP: return IoErrorKind::Unsupported;
        // ENOTDIR stays Other: the project file's callers have always been
        // told a missing folder in the middle of a path that way.
        default: return IoErrorKind::Other;
    }
}

IoError IoError::from_errno(int err) {
    return IoError{io_error_kind_from_errno(err), std::system_category().message(err)};
}

IoError IoError::with_context(std::string_view context, const IoError& cause) {
    std::string msg;
    msg.reserve(context.size() + 2 + cause.message.size());
    msg.append(context).append(": ").append(cause.message);
    return IoError{cause.kind, std::move(msg)};
}

std::ostream& operator<<(std::ostream& os, const IoError& e) {
    return os << "IoError(" << io_error_kind_name(e.kind) << ": " << e.message << ")";
}

std::string display_path(const std::filesystem::path& path) {
    const std::string text = utf8_lossy(path.native());
    std::string_view rest = text;
    std::string shown = truncate_chars(rest, kDisplayChars);
    if (!rest.empty()) {
        shown.append("\xE2\x80\xA6");
    }
    return shown;
}

IoError io_error(IoErrorKind kind, std::string_view context, const std::filesystem::path& path) {
    return IoError{kind, fmt::format("{}: '{}'", context, display_path(path))};
}

IoError io_error_with_source(const IoError& source, std::string_view context,
                             const std::filesystem::path& path) {
    return IoError{source.kind, fmt::format("{} '{}': {}", context, display_path(path), source.message)};
}

}  // namespace tarvine::fs
