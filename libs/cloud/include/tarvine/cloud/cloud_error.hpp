#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

#include "tarvine/fs/io_error.hpp"

namespace tarvine::cloud {

// The error of every network operation and of the download cache: what
// failed and its exact display text (`message()`).
struct CloudError {
    // No HTTP status came back: name lookup, connection, TLS, time-out.
    struct Network {
        std::string message;
        bool operator==(const Network&) const = default;
    };
    // A status of 400 or more with its (cut) body.
    struct Http {
        std::string body;
        std::uint16_t status = 0;
        // 429 and 500 and above: the service is busy rather than refusing.
        bool retryable = false;
        bool operator==(const Http&) const = default;
    };
    struct BadResponse {
        std::string message;
        bool operator==(const BadResponse&) const = default;
    };
    struct Io {
        fs::IoError error;
        bool operator==(const Io&) const = default;
    };
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };

    std::variant<Network, Http, BadResponse, Io, Cancelled> value;

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value);
    }

    [[nodiscard]] static CloudError io(fs::IoError error) { return {Io{std::move(error)}}; }
    [[nodiscard]] static CloudError io(fs::IoErrorKind kind, std::string message) {
        return {Io{fs::IoError{kind, std::move(message)}}};
    }
    [[nodiscard]] static CloudError bad_response(std::string message) { return {BadResponse{std::move(message)}}; }

    // "network: {}", "server returned {status}: {body}", "bad response: {}",
    // "io: {}", "cancelled".
    [[nodiscard]] std::string message() const;

    bool operator==(const CloudError&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CloudError& e);

}  // namespace tarvine::cloud
