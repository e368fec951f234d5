#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <variant>

namespace tarvine::ai {

// The error of one round trip with a model provider.
namespace provider_error {
struct NotConfigured {
    std::string message;
    bool operator==(const NotConfigured&) const = default;
};
// The endpoint could not be reached, or the stream could not be read.
struct Transport {
    std::string message;
    bool operator==(const Transport&) const = default;
};
// A status outside success, with the (possibly shortened) body.
struct HttpStatus {
    std::uint16_t status = 0;
    std::string body;
    bool operator==(const HttpStatus&) const = default;
};
struct InvalidResponse {
    std::string message;
    bool operator==(const InvalidResponse&) const = default;
};
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};
}  // namespace provider_error

class ProviderError {
public:
    using Variant = std::variant<provider_error::NotConfigured, provider_error::Transport, provider_error::HttpStatus,
                                 provider_error::InvalidResponse, provider_error::Cancelled>;

    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    ProviderError(T&& v) : value_(std::forward<T>(v)) {}  // NOLINT: implicit by design

    [[nodiscard]] const Variant& value() const { return value_; }

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&value_);
    }

    // "could not reach the AI provider: ...", "the AI provider returned HTTP
    // 429: ...", "cancelled".
    [[nodiscard]] std::string message() const;

    bool operator==(const ProviderError&) const = default;

private:
    Variant value_;
};

std::ostream& operator<<(std::ostream& os, const ProviderError& e);

}  // namespace tarvine::ai
