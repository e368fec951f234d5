// An export through the worker's handle with the real renderer and pipeline
// on lavapipe, while the test goes on editing the live project.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "preview_worker/export_pipeline.hpp"
#include "session_support.hpp"
#include "tarvine/render/renderer.hpp"
#include "test_media.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Export states arrive from the worker and from the export thread.
class WaitingExportUi final : public ExportUi {
public:
    PostResult post_export_state(ExportState state) override {
        std::lock_guard lock(mutex_);
        states_.push_back(std::move(state));
        arrived_.notify_all();
        return {};
    }
    // The first final state after `from` states, waiting at most a minute.
    std::optional<ExportState> wait_end(std::size_t from) {
        std::unique_lock lock(mutex_);
        std::optional<ExportState> end;
        arrived_.wait_for(lock, 60s, [&] {
            for (std::size_t i = from; i < states_.size(); ++i) {
                if (!states_[i].running) {
                    end = states_[i];
                    return true;
                }
            }
            return false;
        });
        return end;
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return states_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ExportState> states_;
};

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ExportRealRun, ExportsTheProjectAsItWasWhileEditsGoOnAndACancelKeepsTheFile) {
    TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
    render::install_media_prober();
    const fs::path clip = dir.path / "media" / "full_hd.mp4";
    fs::create_directories(clip.parent_path());
    ASSERT_TRUE(test_media::write_clip(clip, {.width = 1920, .height = 1080, .rate_num = 24, .rate_den = 1, .frames = 12}));

    auto got = std::make_shared<Received>();
    auto ui = std::make_shared<WaitingExportUi>();
    WorkerLinks links = recording_links(got);
    links.export_ui = ui;
    WorkerOptions options;
    options.renderer_factory = render::renderer_factory();
    options.export_runner = export_::pipeline_runner();
    auto exports = options.export_thread;
    auto spawned = spawn(std::move(links), std::make_shared<RecordingFrameTarget>(), std::move(options));
    ASSERT_TRUE(spawned) << spawned.error();
    std::optional<Spawned> worker(std::move(*spawned));
    const PreviewHandle& handle = worker->handle;

    ASSERT_TRUE(handle.send(command::NewProject{}));
    ASSERT_TRUE(handle.send(command::SetMainTrackMagnet{false}));
    ASSERT_TRUE(handle.send(command::DropOsFiles{{clip}, 0, 0}));

    // Exported at 720 lines while a second copy of the clip lands behind the
    // first on the live project.
    const fs::path out = dir.path / "out.mp4";
    ASSERT_TRUE(handle.send(command::Export{ExportSettings{out, 720, std::nullopt}}));
    ASSERT_TRUE(handle.send(command::DropOsFiles{{clip}, 0, 12}));
    auto end = ui->wait_end(1);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->succeeded) << end->message;
    EXPECT_EQ(end->message, "Saved 1280\u00d7720, 12 frames to " + out.string());
    const std::string probed = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                   "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" +
                                   out.string() + "'");
    EXPECT_EQ(probed, "codec_name=h264\nwidth=1280\nheight=720\nnb_read_frames=12\n");

    // The live project grew meanwhile; a second export cancelled at once
    // leaves the first file alone.
    {
        auto [reply, answer] = core::reply_channel<models::Project>();
        ASSERT_TRUE(handle.send(command::ProjectSnapshot{std::move(reply)}));
        auto live = answer.recv_until(std::chrono::steady_clock::now() + 20s);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->timeline.duration().value, 24);
    }
    auto entries = [&] {
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto listed = entries();
    const std::string first = bytes(out);
    const std::size_t before = ui->count();
    ASSERT_TRUE(handle.send(command::Export{ExportSettings{out, 720, std::nullopt}}));
    ASSERT_TRUE(handle.send(command::CancelExport{}));
    end = ui->wait_end(before);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->message, "Export cancelled");
    EXPECT_TRUE(end->failed);
    EXPECT_EQ(bytes(out), first);
    EXPECT_EQ(entries(), listed);  // no staging left behind

    worker.reset();
    exports->join();
}
