#include "tarvine/core/float_text.hpp"

namespace tarvine::core {

std::string float_error_text(double v) {
    char buf[kNumberBufferSize];
    std::string s(buf, json_float_text(v, buf));
    if (const auto e = s.find("e+"); e != std::string::npos) {
        s.erase(e + 1, 1);
    }
    return s;
}

}  // namespace tarvine::core
