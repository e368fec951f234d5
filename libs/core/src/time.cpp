#include "tarvine/core/time.hpp"

#include <fmt/format.h>

#include <limits>
#include <numeric>
#include <ostream>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::core {

Rational Rational::reduced(Rational r) {
    if (!r.valid()) {
        return r;
    }
    auto a = static_cast<std::uint32_t>(r.num);
    auto b = static_cast<std::uint32_t>(r.den);
    const std::uint32_t g = std::gcd(a, b);
    return Rational{static_cast<std::int32_t>(a / g), static_cast<std::int32_t>(b / g)};
}

std::string Rational::debug_string() const {
    return fmt::format("Rational {{ num: {}, den: {} }}", num, den);
}

std::string TimeError::message() const {
    return std::visit(overloaded{
                          [](const RateMismatch& e) {
                              return fmt::format("rate mismatch: expected {}, got {}",
                                                 e.expected.debug_string(), e.got.debug_string());
                          },
                          [](const Overflow&) { return std::string("time arithmetic overflow"); },
                      },
                      value);
}

std::int64_t RationalTime::rescale(std::int64_t value, Rational from, Rational to) {
    if (!from.valid() || !to.valid()) {
        return 0;
    }
    if (from == to) {
        return value;
    }
    __extension__ using u128 = unsigned __int128;
    // |INT64_MIN| fits an unsigned 64-bit value; negate in unsigned arithmetic.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // 2^64 * 2^31 * 2^31 < 2^128: the product cannot overflow.
    const u128 n = u128{magnitude} * static_cast<std::uint32_t>(from.den) *
                   static_cast<std::uint32_t>(to.num);
    const u128 d = u128{static_cast<std::uint32_t>(from.num)} * static_cast<std::uint32_t>(to.den);
    const u128 q = (n + d / 2) / d;

    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    if (value < 0) {
        // The negative range reaches one further than the positive one.
        if (q > u128{static_cast<std::uint64_t>(max)} + 1) {
            return std::numeric_limits<std::int64_t>::min();
        }
        return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(q));
    }
    if (q > u128{static_cast<std::uint64_t>(max)}) {
        return max;
    }
    return static_cast<std::int64_t>(q);
}

std::string RationalTime::debug_string() const {
    return fmt::format("RationalTime {{ value: {}, rate: {} }}", value, rate.debug_string());
}

std::expected<RationalTime, TimeError> TimeRange::end() const {
    if (start.rate != duration.rate) {
        return std::unexpected(TimeError{TimeError::RateMismatch{duration.rate, start.rate}});
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(start.value, duration.value, &sum)) {
        return std::unexpected(TimeError{TimeError::Overflow{}});
    }
    return RationalTime{sum, start.rate};
}

std::string TimeRange::debug_string() const {
    return fmt::format("TimeRange {{ start: {}, duration: {} }}", start.debug_string(),
                       duration.debug_string());
}

std::ostream& operator<<(std::ostream& os, const Rational& r) { return os << r.debug_string(); }
std::ostream& operator<<(std::ostream& os, const RationalTime& t) { return os << t.debug_string(); }
std::ostream& operator<<(std::ostream& os, const TimeRange& r) { return os << r.debug_string(); }
std::ostream& operator<<(std::ostream& os, const TimeError& e) { return os << e.message(); }

}  // namespace tarvine::core
