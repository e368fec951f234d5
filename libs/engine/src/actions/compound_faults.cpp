#include "tarvine/engine/testing/compound_faults.hpp"

#include <utility>

namespace tarvine::engine::testing {
namespace {

CompoundFaultHook& installed() {
    static CompoundFaultHook hook;
    return hook;
}

}  // namespace

CompoundFaultHook set_compound_fault_hook(CompoundFaultHook hook) {
    return std::exchange(installed(), std::move(hook));
}

std::optional<EngineError> compound_fault(std::string_view step) {
    const CompoundFaultHook& hook = installed();
    if (!hook) {
        return std::nullopt;
    }
    return hook(step);
}

}  // namespace tarvine::engine::testing
