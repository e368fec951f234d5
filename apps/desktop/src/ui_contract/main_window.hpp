#pragma once

#include <QObject>
#include <QUrl>

#include <expected>
#include <memory>
#include <string>

#include "ui_contract/thread_weak.hpp"
#include "ui_contract/ui_poster.hpp"

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace tarvine::desktop::ui_contract {

class SharedGlobals;

// The root window: owns the block of UI globals and the QML engine that
// shows it. Made on the UI thread after the application object.
class MainWindow : public QObject {
    Q_OBJECT

public:
    // The program's own root component.
    [[nodiscard]] static QUrl default_root();

    explicit MainWindow(const QUrl& root = default_root());
    ~MainWindow() override;

    [[nodiscard]] SharedGlobals& globals() const { return *globals_; }

    // Shows the window, runs the event loop until it ends, hides the window.
    // A root component that failed to load is returned as the error, without
    // running the loop.
    [[nodiscard]] std::expected<void, std::string> run();

    // The root window; the same object on every call. A root component that
    // is not a window stops the program: nothing can go on without one.
    [[nodiscard]] QQuickWindow* window();

    [[nodiscard]] ThreadWeak<MainWindow> as_weak() { return ThreadWeak<MainWindow>(this); }
    [[nodiscard]] const UiPoster& poster() const { return poster_; }

    // The errors of loading the root component; empty when it loaded.
    [[nodiscard]] const std::string& load_error() const { return load_error_; }

private:
    // Declared before the engine so that the engine goes first.
    std::unique_ptr<SharedGlobals> globals_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    UiPoster poster_;
    std::string load_error_;
    QQuickWindow* window_ = nullptr;
};

// Makes the QML module of the UI known to `engine`: its types and the qrc
// import path it is loaded from.
void prepare_engine(QQmlEngine& engine);

}  // namespace tarvine::desktop::ui_contract
