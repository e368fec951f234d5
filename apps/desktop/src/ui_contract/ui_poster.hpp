#pragma once

// Posting closures from any thread onto the UI event loop. Qt-free on
// purpose, so that worker code can hold a poster without the toolkit's
// headers.

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tarvine::desktop::ui_contract {

class UiPoster {
public:
    // Bound to the application object that exists when it is made (on the
    // UI thread). Without one, every post fails.
    UiPoster();

    // Queues `task` to run on the UI thread during the event loop. Fails,
    // dropping the task and everything it captured unrun, when there is no
    // application object or its event loop has ended. Tasks still queued
    // when the loop ends are dropped the same way.
    [[nodiscard]] std::expected<void, std::string> post(std::move_only_function<void()> task) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace tarvine::desktop::ui_contract
