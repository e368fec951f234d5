#include "tarvine/models/persist/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tarvine::models::persist {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    while (p != end) {
        // Plain ASCII dominates project files: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ULL) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        const std::size_t len = utf8_sequence_length(p, end);
        if (len == 0) {
            return false;
        }
        p += len;
    }
    return true;
}

}  // namespace tarvine::models::persist
