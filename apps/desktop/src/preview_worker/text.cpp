#include "preview_worker/text.hpp"

#include "tarvine/fs/utf8.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The byte length of the white-space character ending at `end`, or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
        const auto step = fs::utf8::decode(text, end - len);
        if (step.ok && step.length == len) return is_white_space(step.scalar) ? len : 0;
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

}  // namespace tarvine::desktop::preview_worker
