#include "tarvine/fs/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tarvine::fs {

namespace utf8 {

Step decode(std::string_view bytes, std::size_t pos) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char b0 = at(pos);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    const Lead l = lead(b0);
    if (l.follow == 0) {
        return {0, 1, false};
    }
    char32_t scalar = b0 & (0x3F >> l.follow);
    unsigned char lo = l.lo;
    unsigned char hi = l.hi;
    std::size_t len = 1;
    for (std::size_t k = 0; k < l.follow; ++k) {
        const std::size_t i = pos + len;
        if (i >= bytes.size() || at(i) < lo || at(i) > hi) {
            return {0, len, false};
        }
        scalar = (scalar << 6) | (at(i) & 0x3F);
        ++len;
        lo = 0x80;
        hi = 0xBF;
    }
    return {scalar, len, true};
}

namespace {

// The length of the white-space character ending at `end` (exclusive), or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    // A character is at most four bytes: try each start that could end here.
    for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
        const Step step = decode(text, end - len);
        if (step.ok && step.length == len) return is_white_space(step.scalar) ? len : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Step step = decode(text, begin);
        if (!step.ok || !is_white_space(step.scalar)) break;
        begin += step.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t len = white_space_before(text, end);
        if (len == 0) break;
        end -= len;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace utf8

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    while (p != end) {
        // Plain ASCII dominates project files: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ULL) != 0) break;
            p += 8;
        }
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t len = utf8::sequence_length(p, end);
        if (len == 0) return false;
        p += len;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto step = utf8::decode(bytes, pos);
        if (step.ok) {
            out.append(bytes.substr(pos, step.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        pos += step.length;
    }
    return out;
}

std::string truncate_chars(std::string_view& text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < n && pos < text.size(); ++taken) {
        pos += utf8::decode(text, pos).length;
    }
    std::string out(text.substr(0, pos));
    text.remove_prefix(pos);
    return out;
}

}  // namespace tarvine::fs
