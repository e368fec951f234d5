#include "tarvine/models/persist/io_error.hpp"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace tarvine::models::persist {

IoErrorKind io_error_kind_from_errno(int err) {
    switch (err) {
        case ENOENT: return IoErrorKind::NotFound;
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case EINVAL: return IoErrorKind::InvalidInput;
        case EINTR: return IoErrorKind::Interrupted;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        default: return IoErrorKind::Other;
    }
}

IoError IoError::from_errno(int err) {
    // strerror_r's GNU form returns the text, possibly not in the buffer.
    char buf[256];
    const char* text = strerror_r(err, buf, sizeof buf);
    return IoError{io_error_kind_from_errno(err), std::string(text)};
}

IoError IoError::with_context(std::string_view context, const IoError& cause) {
    std::string msg;
    msg.reserve(context.size() + 2 + cause.message.size());
    msg.append(context).append(": ").append(cause.message);
    return IoError{cause.kind, std::move(msg)};
}

std::string_view to_string(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound: return "not found";
        case IoErrorKind::PermissionDenied: return "permission denied";
        case IoErrorKind::AlreadyExists: return "already exists";
        case IoErrorKind::InvalidInput: return "invalid input";
        case IoErrorKind::InvalidData: return "invalid data";
        case IoErrorKind::WriteZero: return "write zero";
        case IoErrorKind::Interrupted: return "interrupted";
        case IoErrorKind::StorageFull: return "storage full";
        case IoErrorKind::Other: return "other";
    }
    return "other";
}

ModelError to_model_error(const IoError& e) { return ModelError::invalid_project_file(e.message); }

std::ostream& operator<<(std::ostream& os, const IoError& e) {
    return os << "IoError(" << to_string(e.kind) << ": " << e.message << ")";
}

}  // namespace tarvine::models::persist
