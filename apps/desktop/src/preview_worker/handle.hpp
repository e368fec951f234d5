#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "preview_worker/claim.hpp"
#include "preview_worker/command.hpp"
#include "tarvine/core/channel.hpp"

namespace tarvine::desktop::preview_worker {

// The producer side of the worker's command channel; cheap to copy. The
// worker ends once every copy is gone.
class PreviewHandle {
public:
    explicit PreviewHandle(core::Sender<PreviewCommand> sender) : sender_(std::move(sender)) {}

    // Queues the command; hands it back when the worker has ended.
    std::expected<void, PreviewCommand> send(PreviewCommand command) const {
        return sender_.send(std::move(command));
    }
    [[nodiscard]] std::size_t queued() const { return sender_.queued(); }

private:
    core::Sender<PreviewCommand> sender_;
};

// How a claimed request ended without an outcome.
struct ClaimedFailure {
    enum class Kind {
        NotRunning,            // the send failed: nothing was started
        CancelledBeforeClaim,  // the producer gave up first: not started
        OutcomeUnknown,        // the producer gave up after the worker claimed it
        StoppedNotStarted,     // the worker ended before reaching it
        StoppedAfterClaim,     // the worker ended after claiming it
    };
    Kind kind;
    std::string message;
};

// Sends a claimed request and waits for its outcome until `deadline`, or
// until `cancel` (when given) turns true. Giving up moves the flag from
// pending to cancelled; whether that succeeds tells the two endings apart.
// `operation` names the request in the failure texts ("import media").
template <class Reply>
std::expected<Reply, ClaimedFailure> request_claimed(
    const PreviewHandle& handle, std::string_view operation, PreviewCommand command,
    core::ReplyReceiver<Reply>& reply, ClaimFlag flag, std::chrono::steady_clock::time_point deadline,
    const std::atomic<bool>* cancel = nullptr) {
    const std::string op(operation);
    if (!handle.send(std::move(command))) {
        return std::unexpected(ClaimedFailure{ClaimedFailure::Kind::NotRunning,
                                              op + " request failed: preview worker is not running; not started"});
    }
    for (;;) {
        auto slice = deadline;
        if (cancel != nullptr) {
            slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        }
        auto got = reply.recv_until(slice);
        if (got) return std::move(*got);
        if (got.error() == core::RecvError::Disconnected) {
            if (flag.cancel()) {
                return std::unexpected(ClaimedFailure{
                    ClaimedFailure::Kind::StoppedNotStarted,
                    op + " request failed: preview worker stopped before replying; not started"});
            }
            return std::unexpected(ClaimedFailure{
                ClaimedFailure::Kind::StoppedAfterClaim,
                op + " request failed: preview worker stopped before replying; outcome unknown after worker claim"});
        }
        const bool cancelled = cancel != nullptr && cancel->load();
        if (!cancelled && std::chrono::steady_clock::now() < deadline) continue;
        if (flag.cancel()) {
            return std::unexpected(ClaimedFailure{ClaimedFailure::Kind::CancelledBeforeClaim,
                                                  op + " request cancelled before worker claim; not started"});
        }
        return std::unexpected(ClaimedFailure{ClaimedFailure::Kind::OutcomeUnknown,
                                              op + " request abandoned: outcome unknown after worker claim"});
    }
}

}  // namespace tarvine::desktop::preview_worker
