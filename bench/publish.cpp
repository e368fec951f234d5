// Publishing a project of 1000 media clips over 300 media items and 200 text
// clips: the worker's side of one publication (measuring generated clips,
// examining media files, two deep copies, the post) and the UI's view build,
// each next to one deep copy of the same project measured in the same run
// ("ratio_publish_to_copy", "ratio_view_to_copy"). Targets: <= 10 ms and
// <= 8 ms per publication and view.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "preview_worker/project_view.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"

namespace {

namespace fs = std::filesystem;
namespace pw = tarvine::desktop::preview_worker;
namespace models = tarvine::models;
namespace core = tarvine::core;
using Clock = std::chrono::steady_clock;

constexpr int kMedia = 300;
constexpr int kMediaClips = 1000;
constexpr int kTextClips = 200;

class Discard final : public pw::TimelineUi {
public:
    pw::PostResult publish_projection(pw::ProjectProjection p) override {
        last = std::move(p);
        return {};
    }
    pw::PostResult post_session_error(std::string) override { return {}; }
    pw::PostResult bump_session_epoch() override { return {}; }
    pw::PostResult bump_keyframe_epoch() override { return {}; }
    pw::ProjectProjection last;
};

struct Fixture {
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        auto project = models::Project::make("bench", {30, 1});
        if (!project) throw std::runtime_error("project");
        const core::Rational rate{30, 1};
        for (int i = 1; i <= kMedia; ++i) {
            models::MediaSource m;
            m.id = models::MediaId{static_cast<std::uint64_t>(i)};
            m.path = dir / ("clip" + std::to_string(i) + ".mp4");
            std::ofstream(m.path) << "x";
            m.width = 1920;
            m.height = 1080;
            m.frame_rate = rate;
            m.duration = {9000, rate};
            m.has_audio = true;
            project->media.emplace(m.id, m);
        }
        std::uint64_t next_clip = 1;
        auto& tl = project->timeline;
        for (int t = 0; t < 5; ++t) {
            const bool text = t == 4;
            auto track = models::Track::make(models::TrackId{static_cast<std::uint64_t>(t + 1)},
                                             text ? models::TrackKind::Text : models::TrackKind::Video,
                                             text ? "T1" : "V" + std::to_string(t + 1));
            track.main = t == 0;
            const int count = text ? kTextClips : kMediaClips / 4;
            for (int c = 0; c < count; ++c) {
                const models::ClipId id{next_clip++};
                const core::TimeRange at{{c * 90LL, rate}, {60, rate}};
                models::ClipSource content =
                    text ? models::ClipSource(models::Generator(models::generator::Text{"Title " + std::to_string(c), {}}))
                         : models::ClipSource(models::clip_source::Media{
                               models::MediaId{static_cast<std::uint64_t>(1 + (c * 7 + t) % kMedia)},
                               core::TimeRange{{100, rate}, {60, rate}}});
                track.clips.emplace(id, models::Clip::make(id, std::move(content), at));
                tl.clip_index.emplace(id, track.id);
            }
            tl.order.push_back(track.id);
            tl.tracks.emplace(track.id, std::move(track));
        }
        auto made = tarvine::engine::Engine::create(
            100, std::move(*project),
            tarvine::engine::fakes::RecordingRenderer::factory(
                std::make_shared<tarvine::engine::fakes::RendererLog>()));
        if (!made) throw std::runtime_error(made.error().message());
        engine.emplace(std::move(*made));
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    std::optional<tarvine::engine::Engine> engine;
};

template <class F>
double ms_per_op(int n, F f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
}

void BM_Publish(benchmark::State& state) {
    Fixture f;
    auto ui = std::make_shared<Discard>();
    pw::WorkerLinks links;
    links.timeline = ui;
    std::shared_ptr<const models::Project> mixed;
    links.mixer = [&](std::shared_ptr<const models::Project> p) -> pw::PostResult {
        mixed = std::move(p);
        return {};
    };
    double publish = 0;
    double view = 0;
    double copy = 0;
    for (auto _ : state) {
        publish = ms_per_op(20, [&] { pw::publish::publish_projection(*f.engine, links); });
        view = ms_per_op(20, [&] { benchmark::DoNotOptimize(pw::publish::build_project_view(ui->last)); });
        copy = ms_per_op(20, [&] {
            models::Project c = f.engine->project();
            benchmark::DoNotOptimize(c);
        });
    }
    state.counters["publish_ms"] = publish;
    state.counters["view_ms"] = view;
    state.counters["copy_ms"] = copy;
    state.counters["ratio_publish_to_copy"] = publish / copy;
    state.counters["ratio_view_to_copy"] = view / copy;
}
BENCHMARK(BM_Publish)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
