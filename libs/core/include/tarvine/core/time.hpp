#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <variant>

namespace tarvine::core {

// A rate of num/den units per second. Never normalised implicitly: 30/1 and
// 60/2 are different rates, and every rate check compares fields.
struct Rational {
    std::int32_t num = 0;
    std::int32_t den = 1;

    bool operator==(const Rational&) const = default;

    // Valid rates have both fields >= 1.
    [[nodiscard]] bool valid() const { return num >= 1 && den >= 1; }

    // Divides a valid rate by the gcd of its fields; anything else unchanged.
    [[nodiscard]] static Rational reduced(Rational r);

    // Record form used in messages: "Rational { num: 30, den: 1 }".
    [[nodiscard]] std::string debug_string() const;
};

struct TimeError {
    struct RateMismatch {
        Rational expected;
        Rational got;
        bool operator==(const RateMismatch&) const = default;
    };
    struct Overflow {
        bool operator==(const Overflow&) const = default;
    };

    std::variant<RateMismatch, Overflow> value;

    bool operator==(const TimeError&) const = default;
    [[nodiscard]] std::string message() const;
};

// `value` ticks of 1/rate second each.
struct RationalTime {
    std::int64_t value = 0;
    Rational rate;

    bool operator==(const RationalTime&) const = default;

    // Converts a tick count between rates, rounding half away from zero.
    // An invalid rate on either side gives 0; a result beyond the i64 range
    // saturates.
    [[nodiscard]] static std::int64_t rescale(std::int64_t value, Rational from, Rational to);

    [[nodiscard]] std::string debug_string() const;
};

// Half-open interval [start, start + duration).
struct TimeRange {
    RationalTime start;
    RationalTime duration;

    bool operator==(const TimeRange&) const = default;

    [[nodiscard]] bool positive() const { return duration.value >= 1; }
    [[nodiscard]] std::expected<RationalTime, TimeError> end() const;

    [[nodiscard]] std::string debug_string() const;
};

std::ostream& operator<<(std::ostream& os, const Rational& r);
std::ostream& operator<<(std::ostream& os, const RationalTime& t);
std::ostream& operator<<(std::ostream& os, const TimeRange& r);
std::ostream& operator<<(std::ostream& os, const TimeError& e);

}  // namespace tarvine::core
