#include "tarvine/core/errors.hpp"

#include <ostream>
#include <string_view>

namespace tarvine::core {

namespace {
std::string_view prefix(MediaError::Kind k) {
    switch (k) {
        case MediaError::Kind::Open: return "failed to open source: ";
        case MediaError::Kind::Io: return "source i/o error: ";
        case MediaError::Kind::Decode: return "decode failed: ";
        case MediaError::Kind::Seek: return "seek failed: ";
        case MediaError::Kind::Unsupported: return "unsupported: ";
    }
    return "media error: ";
}

std::string_view prefix(EncodeError::Kind k) {
    switch (k) {
        case EncodeError::Kind::Start: return "failed to start encoder: ";
        case EncodeError::Kind::Encode: return "encode failed: ";
        case EncodeError::Kind::Unsupported: return "unsupported: ";
    }
    return "encode error: ";
}
}  // namespace

std::string MediaError::message() const { return std::string(prefix(kind)) + detail; }
std::string EncodeError::message() const { return std::string(prefix(kind)) + detail; }

std::ostream& operator<<(std::ostream& os, const MediaError& e) { return os << e.message(); }
std::ostream& operator<<(std::ostream& os, const EncodeError& e) { return os << e.message(); }

}  // namespace tarvine::core
