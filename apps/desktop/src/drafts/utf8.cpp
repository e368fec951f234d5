#include "drafts/utf8.hpp"

namespace tarvine::desktop::drafts::utf8 {

namespace {

bool in(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

}  // namespace

Step decode(std::string_view bytes, std::size_t pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = at(pos);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t scalar = 0;
    if (in(b0, 0xC2, 0xDF)) {
        need = 1;
        scalar = b0 & 0x1F;
    } else if (in(b0, 0xE0, 0xEF)) {
        need = 2;
        scalar = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (in(b0, 0xF0, 0xF4)) {
        need = 3;
        scalar = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, false};
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < need; ++k) {
        const std::size_t i = pos + len;
        if (i >= bytes.size() || !in(at(i), lo, hi)) {
            return {0, len, false};
        }
        scalar = (scalar << 6) | (at(i) & 0x3F);
        ++len;
        lo = 0x80;
        hi = 0xBF;
    }
    return {scalar, len, true};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace tarvine::desktop::drafts::utf8
