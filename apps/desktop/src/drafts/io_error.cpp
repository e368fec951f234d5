#include "drafts/io_error.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "drafts/utf8.hpp"

namespace tarvine::desktop::drafts {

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
        case IoErrorKind::NotADirectory: return "NotADirectory";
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
        case ENOTDIR: return IoErrorKind::NotADirectory;
        case EISDIR: return IoErrorKind::IsADirectory;
        case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        case EROFS: return IoErrorKind::ReadOnlyFilesystem;
        case ELOOP: return IoErrorKind::FilesystemLoop;
        case EXDEV: return IoErrorKind::CrossesDevices;
        case ENOSYS:
        case EOPNOTSUPP: return IoErrorKind::Unsupported;
        default: return IoErrorKind::Other;
    }
}

IoError IoError::from_errno(int err) {
    return IoError{io_error_kind_from_errno(err), std::system_category().message(err), err};
}

std::string truncate_chars(std::string_view& text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < n && pos < text.size(); ++taken) {
        pos += utf8::decode(text, pos).length;
    }
    std::string out(text.substr(0, pos));
    text.remove_prefix(pos);
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto step = utf8::decode(bytes, pos);
        if (step.ok) {
            out.append(bytes.substr(pos, step.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        pos += step.length;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto step = utf8::decode(bytes, pos);
        if (!step.ok) return false;
        pos += step.length;
    }
    return true;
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
    return IoError{source.kind,
                   fmt::format("{} '{}': {}", context, display_path(path), source.message),
                   source.os_error};
}

IoError invalid_input(const std::filesystem::path& path, std::string_view reason) {
    return IoError{IoErrorKind::InvalidInput,
                   fmt::format("invalid draft project path '{}': {}", display_path(path), reason)};
}

}  // namespace tarvine::desktop::drafts
