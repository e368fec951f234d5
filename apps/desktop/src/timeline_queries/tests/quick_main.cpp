// Quick Test runner of the timeline queries: each QML test file gets an
// engine with its own block of UI globals, the application's handlers
// installed, and a fixture that hands it views built in C++.

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "timeline_queries/install.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/records.hpp"
#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;

class Fixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A video track "V" with clips "v" (10..30) and "w" (100..110), and an
    // audio track "A" with "a" (0..40).
    Q_INVOKABLE tarvine::desktop::ui_contract::ProjectView timeline_view() const {
        auto data = std::make_shared<ui::ProjectViewData>();
        data->frame_rate_num = 30;
        data->frame_rate_den = 1;
        data->canvas_width = 1920.0F;
        data->canvas_height = 1080.0F;
        data->tracks.push_back(track("V", 0, {{"v", 10, 20}, {"w", 100, 10}}));
        data->tracks.push_back(track("A", 1, {{"a", 0, 40}}));
        return ui::ProjectView(std::move(data));
    }

private:
    struct Clip {
        const char* id;
        int start;
        int duration;
    };
    static ui::TrackRowData track(const char* id, int kind, std::vector<Clip> clips) {
        ui::TrackRowData t;
        t.id = id;
        t.kind = kind;
        t.color = {10, 20, 30, 255};
        for (const Clip& c : clips) {
            ui::ClipRowData row;
            row.id = c.id;
            row.start_tick = c.start;
            row.duration_ticks = c.duration;
            row.start = {c.start, {30, 1}};
            row.duration = {c.duration, {30, 1}};
            row.has_video = kind == 0;
            row.natural_width = 1920;
            row.natural_height = 1080;
            t.clips.push_back(std::move(row));
        }
        return t;
    }
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        tarvine::desktop::timeline_queries::install_timeline_queries(*block);
        tarvine::desktop::timeline_queries::install_preview_queries(*block);
        auto* fixture = new Fixture(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture);
    }

private:
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(timeline_queries, Setup)

#include "quick_main.moc"
