#include "tarvine/ai/providers/error_body.hpp"

#include "tarvine/ai/text.hpp"
#include "tarvine/fs/utf8.hpp"
#include "tarvine/net/http_agent.hpp"

namespace tarvine::ai {

namespace {

// Drops a multi-byte character that the read limit cut in two.
void drop_cut_character(std::string& text) {
    for (std::size_t k = 1; k <= 3 && k <= text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[text.size() - k]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        if (fs::utf8::lead(c).follow >= k) text.resize(text.size() - k);
        return;
    }
}

}  // namespace

std::string read_error_body(net::HttpResponse& response, std::size_t keep_bytes) {
    auto body = response.read_prefix(error_body_read_limit);
    if (!body) return "<unreadable error body>";
    if (body->size() == error_body_read_limit) drop_cut_character(*body);
    if (!is_utf8(*body)) return "<unreadable error body>";
    if (body->size() <= keep_bytes) return std::move(*body);
    std::string out(cut_at_char_boundary(*body, keep_bytes));
    out += "\xE2\x80\xA6";
    return out;
}

}  // namespace tarvine::ai
