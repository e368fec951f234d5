#include "text.hpp"

#include "tarvine/fs/utf8.hpp"

namespace tarvine::settings::detail {

bool valid_utf8(std::string_view bytes) { return fs::is_valid_utf8(bytes); }

bool is_blank(std::string_view text) { return fs::utf8::is_blank(text); }

}  // namespace tarvine::settings::detail
