// The home screen's project list at 500 saved projects.
//
// replace_500_projects: replacing TimelineGlobal.projects by 500 rows and
// rendering the next frame, against creating 500 bare ProjectCard rows with
// constant texts in the same window and rendering that frame, both timed in
// the same iteration; ratio_list_vs_bare_cards is the first over the second
// (the goal is at most 1.3: the list adds its model, column and scroll
// chrome, not work per row). Runs on the offscreen platform's software
// renderer.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <memory>

#include "ui_contract/main_window.hpp"
#include "ui_contract/project_rows.hpp"
#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kScene = R"(import QtQuick
import Tarvine
Window {
    width: 1000; height: 800
    property bool bare: false
    ProjectList { anchors.fill: parent }
    Loader {
        anchors.fill: parent
        active: bare
        sourceComponent: Column {
            spacing: 2
            Repeater {
                model: 500
                ProjectCard { width: 1000; title: "Beach trip"; subtitle: "2 hours ago" }
            }
        }
    }
}
)";

QList<QVariant> rows(int n) {
    QList<QVariant> out;
    for (int i = 0; i < n; ++i)
        out.append(QVariant::fromValue(ui::ProjectRow{QStringLiteral("%1 hours ago").arg(i), QStringLiteral("Project %1").arg(i),
                                                      QStringLiteral("/home/u/projects/%1/project.tarvine").arg(i)}));
    return out;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void replace_500_projects(benchmark::State& state) {
    QQmlEngine engine;
    ui::SharedGlobals globals;
    ui::prepare_engine(engine);
    globals.attach(engine);
    QQmlComponent c(&engine);
    c.setData(kScene, QUrl(QStringLiteral("bench.qml")));
    std::unique_ptr<QObject> root(c.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (window == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
        std::abort();
    }
    window->show();
    (void)window->grabWindow();
    const auto five_hundred = rows(500);
    auto* projects = globals.timeline().projects();
    double list_ms = 0;
    double bare_ms = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        projects->replace(five_hundred);
        (void)window->grabWindow();
        list_ms += ms_since(start);
        projects->replace({});
        (void)window->grabWindow();

        start = Clock::now();
        window->setProperty("bare", true);
        (void)window->grabWindow();
        bare_ms += ms_since(start);
        window->setProperty("bare", false);
        (void)window->grabWindow();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_list"] = list_ms / n;
    state.counters["ms_bare_cards"] = bare_ms / n;
    state.counters["ratio_list_vs_bare_cards"] = list_ms / bare_ms;
}
BENCHMARK(replace_500_projects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
