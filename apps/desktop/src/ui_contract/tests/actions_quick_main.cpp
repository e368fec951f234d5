// Quick Test runner of the editor's actions: every QML test file gets an
// engine with its own block of UI globals whose application side is a set of
// recording handlers, reached through the context property "probe".

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;

class ActionsProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit ActionsProbe(ui::SharedGlobals& g) : g_(g) {
        g_.query().on_timeline_extent([](const ui::ProjectView&) { return ui::TimelineExtent{300, 30, 1}; });
        g_.playback().on_audio_play([this](int tick, int num, int den) {
            record(QStringLiteral("audio_play %1 %2/%3").arg(tick).arg(num).arg(den));
        });
        g_.playback().on_audio_pause([this] { record(QStringLiteral("audio_pause")); });
    }
    [[nodiscard]] QStringList calls() const { return calls_; }

    Q_INVOKABLE void reset() {
        calls_.clear();
        Q_EMIT callsChanged();
    }

Q_SIGNALS:
    void callsChanged();

private:
    void record(const QString& call) {
        calls_.append(call);
        Q_EMIT callsChanged();
    }

    ui::SharedGlobals& g_;
    QStringList calls_;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        auto* probe = new ActionsProbe(*block);
        probe->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), probe);
    }

private:
    // Globals outlive every engine that bound to them.
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(actions, Setup)

#include "actions_quick_main.moc"
