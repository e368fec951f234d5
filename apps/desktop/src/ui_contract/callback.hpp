#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tarvine::desktop::ui_contract {

class UiGlobal;
// Tells the global that one of its callbacks changed handler, so that
// bindings which call it evaluate again.
void note_handler_installed(UiGlobal& owner);

template <class Signature>
class Callback;

// One slot for the handler the application installs. Invoking it without a
// handler does nothing and yields R{}. The handler is held through a shared
// pointer so that a handler which installs its own replacement while it runs
// keeps running on a live object.
template <class R, class... A>
class Callback<R(A...)> {
public:
    using Handler = std::function<R(A...)>;

    explicit Callback(UiGlobal* owner) : owner_(owner) {}
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    // Replaces the handler; the previous one is destroyed before this returns
    // (unless it is running right now, then when it returns).
    void install(Handler handler) {
        std::shared_ptr<const Handler> next;
        if (handler) next = std::make_shared<const Handler>(std::move(handler));
        std::shared_ptr<const Handler> previous = std::exchange(handler_, std::move(next));
        previous.reset();
        if (owner_ != nullptr) note_handler_installed(*owner_);
    }

    [[nodiscard]] bool installed() const { return handler_ != nullptr; }

    template <class... Args>
    R operator()(Args&&... args) const {
        std::shared_ptr<const Handler> h = handler_;
        if (!h) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return (*h)(std::forward<Args>(args)...);
    }

private:
    UiGlobal* owner_;
    std::shared_ptr<const Handler> handler_;
};

}  // namespace tarvine::desktop::ui_contract
