// The shared label and the theme switch at the scale of a full screen.
//
// instantiate_2000_labels: creating and dropping 2,000 Tooltip labels with
// an empty tooltip against 2,000 plain Text elements in the same font and
// colour (set as constants), both timed in the same iteration;
// ratio_tooltip_vs_text is the first over the second (the goal is at most
// 1.2: a label without a tooltip carries no hover machinery).
//
// theme_switch_2000_labels: with 2,000 labels on screen, switching
// ThemeGlobal.theme_index and rendering the next frame, against rendering a
// frame with nothing changed; ms_switch_and_frame is the absolute figure
// (the goal is at most 16 ms). Runs on the offscreen platform's software
// renderer, so the absolute times are those of the slowest scene graph.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <memory>

#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;

namespace {

using Clock = std::chrono::steady_clock;

struct Ui {
    QQmlEngine engine;
    ui::SharedGlobals globals;
    Ui() {
        ui::prepare_engine(engine);
        globals.attach(engine);
    }
};
Ui* g_ui = nullptr;

QByteArray repeated(const char* type, const char* root, const char* extra = "") {
    return QByteArray("import QtQuick\nimport Tarvine\n") + root +
           " { width: 1600; height: 1000\n"
           "  Flow { anchors.fill: parent\n"
           "    Repeater { model: 2000\n      " +
           type + " { " + extra + "text: \"Label \" + index; width: 40; height: 20 } } } }\n";
}

std::unique_ptr<QQmlComponent> component(const QByteArray& source) {
    auto c = std::make_unique<QQmlComponent>(&g_ui->engine);
    c->setData(source, QUrl(QStringLiteral("bench.qml")));
    if (!c->isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(c->errorString()));
        std::abort();
    }
    return c;
}

double time_create(QQmlComponent& c) {
    const auto start = Clock::now();
    QObject* o = c.create();
    delete o;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void instantiate_2000_labels(benchmark::State& state) {
    // The reference label: a Text in the same font and colour, set once.
    auto texts = component(repeated("Text", "Item",
                                    "color: \"#eef0f4\"; font.pixelSize: 13; font.weight: 400; "));
    auto tooltips = component(repeated("Tooltip", "Item"));
    double text_ms = 0;
    double tooltip_ms = 0;
    for (auto _ : state) {
        text_ms += time_create(*texts);
        tooltip_ms += time_create(*tooltips);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_texts"] = text_ms / n;
    state.counters["ms_tooltips"] = tooltip_ms / n;
    state.counters["ratio_tooltip_vs_text"] = tooltip_ms / text_ms;
}
BENCHMARK(instantiate_2000_labels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void theme_switch_2000_labels(benchmark::State& state) {
    auto c = component(repeated("Tooltip", "Window"));
    std::unique_ptr<QObject> root(c->create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->show();
    (void)window->grabWindow();
    ui::ThemeGlobal& theme = g_ui->globals.theme();
    double switch_ms = 0;
    double frame_ms = 0;
    int index = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        (void)window->grabWindow();
        frame_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        index = (index + 1) % 3;
        start = Clock::now();
        theme.set_theme_index(index);
        (void)window->grabWindow();
        switch_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms_switch_and_frame"] = switch_ms / n;
    state.counters["ms_frame_only"] = frame_ms / n;
    state.counters["ratio_switch_vs_frame"] = switch_ms / frame_ms;
}
BENCHMARK(theme_switch_2000_labels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Ui ui_state;
    g_ui = &ui_state;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_ui = nullptr;
    return 0;
}
