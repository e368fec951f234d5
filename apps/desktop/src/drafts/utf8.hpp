#pragma once

#include <cstddef>
#include <string_view>

namespace tarvine::desktop::drafts::utf8 {

// One step of UTF-8 decoding at `pos`: the scalar value and the number of
// bytes it took, or, for an ill-formed sequence, `ok == false` and the length
// of its maximal ill-formed subpart (at least 1).
struct Step {
    char32_t scalar = 0;
    std::size_t length = 1;
    bool ok = false;
};

Step decode(std::string_view bytes, std::size_t pos);

// Unicode White_Space property.
bool is_white_space(char32_t c);

}  // namespace tarvine::desktop::drafts::utf8
