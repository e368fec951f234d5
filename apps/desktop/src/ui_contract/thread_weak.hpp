#pragma once

#include <QPointer>

#include <thread>

namespace tarvine::desktop::ui_contract {

// A weak handle of a UI object that remembers the thread that made it. It
// may be copied to and kept on any thread, but it upgrades only on that
// thread and only while the object lives: a closure that runs anywhere else
// gets nothing and does nothing.
template <class T>
class ThreadWeak {
public:
    ThreadWeak() = default;
    explicit ThreadWeak(T* object) : object_(object), thread_(std::this_thread::get_id()) {}

    [[nodiscard]] T* upgrade() const {
        if (std::this_thread::get_id() != thread_) return nullptr;
        return object_.data();
    }

private:
    QPointer<T> object_;
    std::thread::id thread_;
};

// A handle of `object` bound to the calling thread.
template <class T>
[[nodiscard]] ThreadWeak<T> thread_weak(T& object) {
    return ThreadWeak<T>(&object);
}

}  // namespace tarvine::desktop::ui_contract
