#include "tarvine/core/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace tarvine::core {

DecimalDigits shortest_digits(float v) {
    DecimalDigits out;
    out.negative = std::signbit(v);
    if (v == 0.0f) {
        out.digits.assign(1, '0');
        return out;
    }
    char buf[64];
    // Scientific form of std::to_chars is the shortest round-trip form.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e_pos = s.find('e');
    char digits[32];
    std::size_t n = 0;
    for (char c : s.substr(0, e_pos)) {
        if (c != '.') {
            digits[n++] = c;
        }
    }
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    out.digits.assign(digits, n);
    std::string_view exp = s.substr(e_pos + 1);
    int e = 0;
    const bool neg_exp = !exp.empty() && exp.front() == '-';
    if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) {
        exp.remove_prefix(1);
    }
    std::from_chars(exp.data(), exp.data() + exp.size(), e);
    out.exponent = neg_exp ? -e : e;
    return out;
}

std::string format_f32(float v) {
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    const DecimalDigits d = shortest_digits(v);
    // The longest result (the smallest subnormal) is 48 characters; build it
    // in a fixed buffer rather than through repeated string appends.
    char buf[96];
    char* p = buf;
    if (d.negative) {
        *p++ = '-';
    }
    const int n = static_cast<int>(d.digits.size());
    const char* digits = d.digits.data();
    if (d.exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -d.exponent - 1; ++i) {
            *p++ = '0';
        }
        for (int i = 0; i < n; ++i) {
            *p++ = digits[i];
        }
    } else if (d.exponent + 1 >= n) {
        for (int i = 0; i < n; ++i) {
            *p++ = digits[i];
        }
        for (int i = n; i < d.exponent + 1; ++i) {
            *p++ = '0';
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (i == d.exponent + 1) {
                *p++ = '.';
            }
            *p++ = digits[i];
        }
    }
    return std::string(buf, p);
}

float nearest_f32(double d) {
    // Halfway between FLT_MAX and 2^128: from here on rounding gives infinity.
    constexpr double kOverflow = 0x1.ffffffp+127;
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

}  // namespace tarvine::core
