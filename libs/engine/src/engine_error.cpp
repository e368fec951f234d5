#include "tarvine/engine/engine_error.hpp"

#include <ostream>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::engine {

std::string EngineError::message() const {
    using namespace engine_error;
    return std::visit(
        overloaded{
            [](const Model& e) { return e.error.message(); },
            [](const Time& e) { return e.error.message(); },
            [](const Render& e) { return e.error.message(); },
            [](const Media& e) { return e.error.message(); },
            [](const Io& e) { return e.message; },
            [](const Import& e) { return "import failed: " + e.message; },
            [](const Export& e) { return "export: " + e.message; },
            [](const MediaNotFound& e) { return "media file not found: " + e.message; },
            [](const Unsupported& e) { return "unsupported on this build: " + e.message; },
        },
        value_);
}

std::ostream& operator<<(std::ostream& os, const EngineError& e) { return os << e.message(); }

}  // namespace tarvine::engine
