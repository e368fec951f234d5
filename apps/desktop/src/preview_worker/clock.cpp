#include "preview_worker/clock.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

Wake from_recv(std::expected<PreviewCommand, core::RecvError> got) {
    if (got) return Wake(std::move(*got));
    switch (got.error()) {
        case core::RecvError::Disconnected: return wake::Disconnected{};
        case core::RecvError::Timeout: return wake::DeadlinePassed{};
        case core::RecvError::Empty: break;
    }
    return wake::Idle{};
}

}  // namespace

Wake SteadyClock::wait(core::Receiver<PreviewCommand>& commands, std::optional<Instant> deadline) {
    if (!deadline) return from_recv(commands.recv());
    return from_recv(commands.recv_until(*deadline));
}

Wake ManualClock::wait(core::Receiver<PreviewCommand>& commands, std::optional<Instant> deadline) {
    auto got = commands.try_recv();
    if (got || got.error() == core::RecvError::Disconnected) return from_recv(std::move(got));
    if (deadline && *deadline <= now_) return wake::DeadlinePassed{};
    return wake::Idle{};
}

}  // namespace tarvine::desktop::preview_worker
