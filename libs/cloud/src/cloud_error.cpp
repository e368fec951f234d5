#include "tarvine/cloud/cloud_error.hpp"

#include <ostream>

#include <fmt/format.h>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::cloud {

std::string CloudError::message() const {
    return std::visit(overloaded{
                          [](const Network& e) { return fmt::format("network: {}", e.message); },
                          [](const Http& e) { return fmt::format("server returned {}: {}", e.status, e.body); },
                          [](const BadResponse& e) { return fmt::format("bad response: {}", e.message); },
                          [](const Io& e) { return fmt::format("io: {}", e.error.message); },
                          [](const Cancelled&) { return std::string("cancelled"); },
                      },
                      value);
}

std::ostream& operator<<(std::ostream& os, const CloudError& e) { return os << "CloudError(" << e.message() << ")"; }

}  // namespace tarvine::cloud
