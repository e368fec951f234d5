#pragma once

#include <string>

namespace tarvine::core {

// Shortest decimal digits that read back to the same f32, always written
// without an exponent: 720, 0.25, -1, 0.00000011920929. Non-finite values
// print as "NaN", "inf" and "-inf". This is the number form of every
// user-facing model message.
[[nodiscard]] std::string format_f32(float v);

// Shortest round-trip decimal digits of a finite f32: the significant digits
// (no leading or trailing zeros, "0" for zero) and the decimal exponent E of
// the first digit, so that |v| = 0.d1d2d3... * 10^(E+1).
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
[[nodiscard]] DecimalDigits shortest_digits(float v);

// The nearest f32 (ties to even); magnitudes that round past the largest
// finite f32 become an infinity of their sign. A plain cast of such a double
// is undefined behaviour.
[[nodiscard]] float nearest_f32(double d);

}  // namespace tarvine::core
