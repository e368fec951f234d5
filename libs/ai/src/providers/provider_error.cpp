#include "tarvine/ai/providers/provider_error.hpp"

#include <ostream>

#include <fmt/format.h>

namespace tarvine::ai {

namespace {
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
}  // namespace

std::string ProviderError::message() const {
    using namespace provider_error;
    return std::visit(
        overloaded{
            [](const NotConfigured& e) { return fmt::format("AI is not configured: {}", e.message); },
            [](const Transport& e) { return fmt::format("could not reach the AI provider: {}", e.message); },
            [](const HttpStatus& e) { return fmt::format("the AI provider returned HTTP {}: {}", e.status, e.body); },
            [](const InvalidResponse& e) {
                return fmt::format("unexpected response from the AI provider: {}", e.message);
            },
            [](const Cancelled&) { return std::string("cancelled"); },
        },
        value_);
}

std::ostream& operator<<(std::ostream& os, const ProviderError& e) { return os << e.message(); }

}  // namespace tarvine::ai
