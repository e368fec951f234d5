#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvine::fs {

namespace utf8 {

// What a lead byte asks of the bytes after it: how many follow and the range
// of the first of them (the narrower ranges shut out overlong forms,
// surrogates and values above U+10FFFF). `follow == 0` for a byte that
// cannot start a multi-byte sequence.
struct Lead {
    std::size_t follow = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
};

[[nodiscard]] constexpr Lead lead(unsigned char c) {
    using u8 = unsigned char;
    if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF};
    if (c >= 0xE0 && c <= 0xEF) return {2, u8(c == 0xE0 ? 0xA0 : 0x80), u8(c == 0xED ? 0x9F : 0xBF)};
    if (c >= 0xF0 && c <= 0xF4) return {3, u8(c == 0xF0 ? 0x90 : 0x80), u8(c == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// The length (2 to 4) of the well-formed multi-byte sequence starting at `p`
// (whose first byte is at least 0x80), or 0 when it is not one. Inline: the
// project file's writer calls it for every non-ASCII character.
[[nodiscard]] inline std::size_t sequence_length(const unsigned char* p, const unsigned char* end) {
    const Lead l = lead(*p);
    if (l.follow == 0 || static_cast<std::size_t>(end - p) <= l.follow || p[1] < l.lo || p[1] > l.hi) {
        return 0;
    }
    for (std::size_t i = 2; i <= l.follow; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
    }
    return l.follow + 1;
}

// One step of decoding at `pos`: the scalar value and the bytes it took, or,
// for an ill-formed sequence, `ok == false` and the length of its maximal
// ill-formed subpart (at least 1).
struct Step {
    char32_t scalar = 0;
    std::size_t length = 1;
    bool ok = false;
};

[[nodiscard]] Step decode(std::string_view bytes, std::size_t pos);

// Unicode's White_Space property.
[[nodiscard]] constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// `text` without white space at either end. Bytes that are not UTF-8 are
// never white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or only white space.
[[nodiscard]] bool is_blank(std::string_view text);

}  // namespace utf8

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Ill-formed sequences replaced by U+FFFD, one per maximal ill-formed subpart.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

// At most `n` Unicode scalar values of `text`, as a new string. `text` is
// advanced past what was taken, so a caller can continue from there.
// Ill-formed sequences count as one character each and are copied as they are.
std::string truncate_chars(std::string_view& text, std::size_t n);

}  // namespace tarvine::fs
