#pragma once

// Text forms of floating-point numbers shared by the JSON writers and the
// error texts that describe a number met while reading.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>

namespace tarvine::core {

// Room for any form below, sign and exponent included.
inline constexpr std::size_t kNumberBufferSize = 64;

namespace detail {

struct Digits {
    char digits[32];
    int count = 0;
    int exponent = 0;  // power of ten of the first digit
};

// Shortest round-trip digits of a finite, non-zero magnitude.
template <class F>
Digits shortest_digits(F magnitude) {
    char tmp[kNumberBufferSize];
    const auto res = std::to_chars(tmp, tmp + sizeof tmp, magnitude, std::chars_format::scientific);
    Digits d;
    const char* p = tmp;
    for (; p != res.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            d.digits[d.count++] = *p;
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    ++p;  // 'e'
    const bool neg = *p == '-';
    ++p;  // sign
    int e = 0;
    for (; p != res.ptr; ++p) {
        e = e * 10 + (*p - '0');
    }
    d.exponent = neg ? -e : e;
    return d;
}

}  // namespace detail

// The project file's float form of a finite value: plain notation for
// decimal exponents -6..=12 (always with a fraction: 1.0, 0.1), otherwise
// d.ddde+X / d.ddde-X. Returns the end of the text written into `buf`.
template <class F>
char* json_float_text(F v, char* buf) {
    char* o = buf;
    if (std::signbit(v)) {
        *o++ = '-';
    }
    const F a = std::fabs(v);
    if (a == F(0)) {
        std::memcpy(o, "0.0", 3);
        return o + 3;
    }
    const detail::Digits d = detail::shortest_digits(a);
    const int n = d.count;
    const int e = d.exponent;
    if (e >= -6 && e <= 12) {
        if (e >= n - 1) {
            std::memcpy(o, d.digits, static_cast<std::size_t>(n));
            o += n;
            for (int i = 0; i < e - (n - 1); ++i) *o++ = '0';
            *o++ = '.';
            *o++ = '0';
        } else if (e >= 0) {
            std::memcpy(o, d.digits, static_cast<std::size_t>(e + 1));
            o += e + 1;
            *o++ = '.';
            std::memcpy(o, d.digits + e + 1, static_cast<std::size_t>(n - e - 1));
            o += n - e - 1;
        } else {
            *o++ = '0';
            *o++ = '.';
            for (int i = 0; i < -e - 1; ++i) *o++ = '0';
            std::memcpy(o, d.digits, static_cast<std::size_t>(n));
            o += n;
        }
        return o;
    }
    *o++ = d.digits[0];
    if (n > 1) {
        *o++ = '.';
        std::memcpy(o, d.digits + 1, static_cast<std::size_t>(n - 1));
        o += n - 1;
    }
    *o++ = 'e';
    *o++ = e > 0 ? '+' : '-';
    return std::to_chars(o, buf + kNumberBufferSize, e > 0 ? e : -e).ptr;
}

// The text that error texts give a floating-point number met while reading:
// the float form above without the exponent's plus sign (3.0, -1.5, 1e39,
// 1.5e-7).
[[nodiscard]] std::string float_error_text(double v);

}  // namespace tarvine::core
