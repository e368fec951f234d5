#pragma once

#include <iosfwd>
#include <string>

namespace tarvine::core {

// Failure of opening, reading, decoding or seeking a media source.
struct MediaError {
    enum class Kind { Open, Io, Decode, Seek, Unsupported };
    Kind kind = Kind::Open;
    std::string detail;

    bool operator==(const MediaError&) const = default;
    [[nodiscard]] std::string message() const;
};

// Failure of encoding an export.
struct EncodeError {
    enum class Kind { Start, Encode, Unsupported };
    Kind kind = Kind::Start;
    std::string detail;

    bool operator==(const EncodeError&) const = default;
    [[nodiscard]] std::string message() const;
};

std::ostream& operator<<(std::ostream& os, const MediaError& e);
std::ostream& operator<<(std::ostream& os, const EncodeError& e);

}  // namespace tarvine::core
