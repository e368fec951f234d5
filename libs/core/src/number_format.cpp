#include "tarvine/core/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvine::core {

DecimalDigits shortest_digits(float v) {
    DecimalDigits out;
    out.negative = std::signbit(v);
    if (v == 0.0f) {
        out.digits = "0";
        return out;
    }
    char buf[64];
    // Scientific form of std::to_chars is the shortest round-trip form.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e_pos = s.find('e');
    std::string_view mantissa = s.substr(0, e_pos);
    for (char c : mantissa) {
        if (c != '.') {
            out.digits.push_back(c);
        }
    }
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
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
    std::string out;
    if (d.negative) {
        out.push_back('-');
    }
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
    } else if (d.exponent + 1 >= n) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.exponent + 1 - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return out;
}

}  // namespace tarvine::core
