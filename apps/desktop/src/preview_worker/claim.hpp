#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvine::desktop::preview_worker {

// The byte a producer and the worker share for one request with a reply.
// Each side moves it only away from Pending, by a compare-and-swap, so
// whoever moves it first decides the request's fate for good.
class ClaimFlag {
public:
    enum State : std::uint8_t { Pending = 0, Claimed = 1, Cancelled = 2 };

    ClaimFlag() : state_(std::make_shared<std::atomic<std::uint8_t>>(Pending)) {}

    // Worker side: true when the request is now the worker's to run.
    bool claim() { return move_from_pending(Claimed); }
    // Producer side: true when the worker never started the request.
    bool cancel() { return move_from_pending(Cancelled); }

    [[nodiscard]] State state() const { return static_cast<State>(state_->load()); }

private:
    bool move_from_pending(State to) {
        std::uint8_t expected = Pending;
        return state_->compare_exchange_strong(expected, to, std::memory_order_seq_cst);
    }

    std::shared_ptr<std::atomic<std::uint8_t>> state_;
};

}  // namespace tarvine::desktop::preview_worker
