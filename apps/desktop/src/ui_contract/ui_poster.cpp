#include "ui_contract/ui_poster.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace tarvine::desktop::ui_contract {

struct UiPoster::State {
    std::mutex mutex;
    QCoreApplication* app = nullptr;  // cleared under the mutex when it goes
    bool ended = false;
};

namespace {
constexpr const char* kNoLoop = "the UI event loop is not running";
}

UiPoster::UiPoster() : state_(std::make_shared<State>()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    state_->app = app;
    std::weak_ptr<State> weak = state_;
    auto close = [weak](bool destroyed) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        QCoreApplication* app_now = nullptr;
        {
            const std::lock_guard lock(state->mutex);
            state->ended = true;
            app_now = state->app;
            if (destroyed) state->app = nullptr;
        }
        // Whatever is still queued will never run: release it now.
        if (app_now != nullptr && !destroyed) QCoreApplication::removePostedEvents(app_now, QEvent::MetaCall);
    };
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [close] { close(false); });
    QObject::connect(app, &QObject::destroyed, [close] { close(true); });
}

std::expected<void, std::string> UiPoster::post(std::move_only_function<void()> task) const {
    // Qt copies the functor it queues, so the move-only task travels boxed.
    auto box = std::make_shared<std::move_only_function<void()>>(std::move(task));
    const std::lock_guard lock(state_->mutex);
    if (state_->app == nullptr || state_->ended) return std::unexpected(std::string(kNoLoop));
    const bool queued = QMetaObject::invokeMethod(
        state_->app, [box] { (*box)(); }, Qt::QueuedConnection);
    if (!queued) return std::unexpected(std::string(kNoLoop));
    return {};
}

}  // namespace tarvine::desktop::ui_contract
