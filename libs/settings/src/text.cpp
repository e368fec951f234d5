#include "text.hpp"

#include "tarvine/fs/utf8.hpp"

namespace tarvine::settings::detail {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool valid_utf8(std::string_view bytes) { return fs::is_valid_utf8(bytes); }

bool is_blank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const fs::utf8::Step step = fs::utf8::decode(text, i);
        if (!step.ok || !is_white_space(step.scalar)) return false;
        i += step.length;
    }
    return true;
}

}  // namespace tarvine::settings::detail
