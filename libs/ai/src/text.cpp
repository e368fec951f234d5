#include "tarvine/ai/text.hpp"

#include "tarvine/fs/utf8.hpp"

namespace tarvine::ai {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

// The length of the white-space character ending at `end` (exclusive), or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    // A character is at most four bytes: try each start that could end here.
    for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
        const auto step = fs::utf8::decode(text, end - len);
        if (step.ok && step.length == len) {
            return is_white_space(step.scalar) ? len : 0;
        }
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto step = fs::utf8::decode(text, begin);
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

bool is_utf8(std::string_view text) { return fs::is_valid_utf8(text); }

std::string_view cut_at_char_boundary(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Step back over continuation bytes to the start of the character that
    // the cut falls into (at most three of them).
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i) {
        --end;
    }
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = max_bytes;  // not UTF-8 here: cut bytes
    return text.substr(0, end);
}

std::string redact_key(std::string_view text, std::string_view key) {
    if (key.size() < 8) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(key, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out += "[redacted]";
        pos = hit + key.size();
    }
    out.append(text, pos);
    return out;
}

}  // namespace tarvine::ai
