// Quick Test runner of the inspector's override handlers: each QML test file
// gets an engine with its own block of UI globals, the handlers registered
// on a recording end of the worker's channel, and a fixture that reports
// what arrived there.

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "preview_worker/handle.hpp"
#include "tarvine/core/channel.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_inspector/override_handlers.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace pw = tarvine::desktop::preview_worker;
namespace core = tarvine::core;

class Fixture : public QObject {
    Q_OBJECT

public:
    Fixture(core::Receiver<pw::PreviewCommand> received, QObject* parent)
        : QObject(parent), received_(std::move(received)) {}

    // The frames of the ClearStylesOverride commands received so far; any
    // other command shows as -999.
    Q_INVOKABLE QVariantList styles_clear_frames() {
        QVariantList frames;
        while (auto command = received_.try_recv()) {
            const auto* clear = std::get_if<pw::command::ClearStylesOverride>(&*command);
            frames.append(QVariant::fromValue<qint64>(clear != nullptr ? clear->tick : -999));
        }
        return frames;
    }

private:
    core::Receiver<pw::PreviewCommand> received_;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
        tarvine::desktop::wire_inspector::install_override_handlers(block->library(), pw::PreviewHandle(std::move(tx)));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), new Fixture(std::move(rx), engine));
    }

private:
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(wire_inspector, Setup)

#include "quick_main.moc"
