// Quick Test runner: the preview worker's publication read from QML. Each
// test file's engine gets a block of UI globals and a probe that publishes
// a worker-built projection of a small project through the Qt adapter.

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "preview_worker/publish.hpp"
#include "preview_worker/qt/ui_links.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace pw = tarvine::desktop::preview_worker;
namespace models = tarvine::models;
namespace core = tarvine::core;

namespace {

// A main video track with one clip of a video, a text track with one title,
// the video and a song in the pool, one marker.
models::Project sample_project() {
    auto project = models::Project::make("Trip", {30, 1}).value();
    const core::Rational rate{30, 1};
    models::MediaSource video;
    video.id = models::MediaId{4};
    video.path = "/media/beach.final.mp4";
    video.width = 1920;
    video.height = 1080;
    video.frame_rate = rate;
    video.duration = {360, rate};
    video.has_audio = true;
    models::MediaSource song = video;
    song.id = models::MediaId{5};
    song.path = "/media/song.wav";
    song.width = 0;
    song.height = 0;
    project.media.emplace(video.id, video);
    project.media.emplace(song.id, song);

    auto& tl = project.timeline;
    auto v1 = models::Track::make(models::TrackId{1}, models::TrackKind::Video, "V1");
    v1.main = true;
    const models::ClipId shot{11};
    v1.clips.emplace(shot, models::Clip::make(shot, models::clip_source::Media{video.id, {{0, rate}, {90, rate}}},
                                              {{30, rate}, {90, rate}}));
    auto t1 = models::Track::make(models::TrackId{2}, models::TrackKind::Text, "T1");
    const models::ClipId title{12};
    t1.clips.emplace(title, models::Clip::make(title, models::Generator(models::generator::Text{"Hello", {}}),
                                               {{0, rate}, {60, rate}}));
    for (auto* t : {&v1, &t1}) {
        for (const auto& [id, clip] : t->clips) tl.clip_index.emplace(id, t->id);
        tl.order.push_back(t->id);
        tl.tracks.emplace(t->id, *t);
    }
    tl.markers.push_back(models::Marker{models::MarkerId{3}, {45, rate}, "Drop", models::MarkerColor::Pink});
    return project;
}

class Probe : public QObject {
    Q_OBJECT

public:
    explicit Probe(ui::SharedGlobals& g) : g_(g) {}

    Q_INVOKABLE void publish_sample() {
        auto engine = tarvine::engine::Engine::create(
            10, sample_project(),
            tarvine::engine::fakes::RecordingRenderer::factory(
                std::make_shared<tarvine::engine::fakes::RendererLog>()));
        pw::WorkerLinks links;
        links.timeline = pw::qt::timeline_ui(ui::UiPoster{}, ui::thread_weak(g_.timeline()));
        pw::publish::publish_projection(*engine, links);
    }

private:
    ui::SharedGlobals& g_;
};

}  // namespace

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        auto* probe = new Probe(*block);
        probe->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), probe);
    }

private:
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(preview_worker_publish, Setup)

#include "quick_main.moc"
