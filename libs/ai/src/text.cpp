#include "tarvine/ai/text.hpp"

#include "tarvine/fs/utf8.hpp"

namespace tarvine::ai {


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
