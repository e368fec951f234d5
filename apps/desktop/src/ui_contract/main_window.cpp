#include "ui_contract/main_window.hpp"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>

#include "ui_contract/icon_provider.hpp"
#include "ui_contract/shared_globals.hpp"

// Generated with the QML module; referencing it keeps the static library's
// type registrations linked in.
void qml_register_types_Tarvine();

namespace tarvine::desktop::ui_contract {

QUrl MainWindow::default_root() { return QUrl(QStringLiteral("qrc:/qt/qml/Tarvine/MainWindow.qml")); }

void prepare_engine(QQmlEngine& engine) {
    static volatile auto keep_registrations = &qml_register_types_Tarvine;
    (void)keep_registrations;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icons"), new IconProvider());
}

MainWindow::MainWindow(const QUrl& root)
    : globals_(std::make_unique<SharedGlobals>()), engine_(std::make_unique<QQmlApplicationEngine>()) {
    prepare_engine(*engine_);
    globals_->attach(*engine_);
    QString errors;
    QObject::connect(engine_.get(), &QQmlEngine::warnings, this, [&errors](const QList<QQmlError>& list) {
        for (const QQmlError& e : list) {
            if (!errors.isEmpty()) errors += QLatin1Char('\n');
            errors += e.toString();
        }
    });
    engine_->load(root);
    QObject::disconnect(engine_.get(), &QQmlEngine::warnings, this, nullptr);
    const QList<QObject*> roots = engine_->rootObjects();
    if (roots.isEmpty()) {
        load_error_ = errors.isEmpty() ? std::string("the root component could not be created")
                                       : errors.toStdString();
        return;
    }
    window_ = qobject_cast<QQuickWindow*>(roots.first());
}

MainWindow::~MainWindow() {
    // The engine (and every component) goes before the globals it binds to.
    engine_.reset();
    globals_.reset();
}

QQuickWindow* MainWindow::window() {
    if (window_ == nullptr) {
        std::fprintf(stderr, "the root component has no window: %s\n", load_error_.c_str());
        std::abort();
    }
    return window_;
}

std::expected<void, std::string> MainWindow::run() {
    if (!load_error_.empty()) return std::unexpected(load_error_);
    if (QCoreApplication::instance() == nullptr) return std::unexpected(std::string("no application object"));
    QQuickWindow* w = window();
    w->show();
    const int status = QCoreApplication::exec();
    w->hide();
    if (status != 0) return std::unexpected("the event loop ended with status " + std::to_string(status));
    return {};
}

}  // namespace tarvine::desktop::ui_contract
