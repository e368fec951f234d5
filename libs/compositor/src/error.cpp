#include "tarvine/compositor/error.hpp"

#include <fmt/format.h>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::compositor {

std::string CompositorError::message() const {
    return std::visit(
        overloaded{
            [](const NoAdapter& e) { return "no GPU adapter available: " + e.detail; },
            [](const DeviceRequest& e) { return "failed to request GPU device: " + e.detail; },
            [](const InvalidCanvas& e) { return fmt::format("invalid canvas dimensions: {}x{}", e.width, e.height); },
            [](const UnsupportedFrame& e) { return "unsupported frame format: " + e.detail; },
            [](const MalformedFrame& e) { return "malformed frame: " + e.detail; },
            [](const BufferMap&) { return std::string("GPU buffer map failed"); },
        },
        value);
}

}  // namespace tarvine::compositor
