#pragma once

// What the UI and the library workers would receive from the worker's
// session and media operations, recorded for the tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "preview_worker/links.hpp"
#include "preview_worker/publish.hpp"
#include "test_support.hpp"
#include "tarvine/engine/media_probe.hpp"

namespace tarvine::desktop::preview_worker::testing {

struct Received {
    // Held by every recording port: the real worker writes from its thread.
    std::mutex mutex;
    std::vector<ProjectProjection> projections;
    std::vector<std::string> session_errors;
    int epochs = 0;
    std::vector<ThumbnailRequest> thumbnails;
    std::vector<FilmstripRequest> strips;
    std::vector<ProxyRequest> proxies;
    std::vector<std::uint64_t> evicted;

    // Media ids in the order the thumbnail worker heard of them.
    [[nodiscard]] std::vector<std::uint64_t> announced() const {
        std::vector<std::uint64_t> ids;
        for (const auto& t : thumbnails) ids.push_back(t.media_id);
        return ids;
    }
};

class RecordingTimelineUi final : public TimelineUi {
public:
    explicit RecordingTimelineUi(std::shared_ptr<Received> r) : r_(std::move(r)) {}
    PostResult publish_projection(ProjectProjection p) override {
        std::lock_guard lock(r_->mutex);
        r_->projections.push_back(std::move(p));
        return {};
    }
    PostResult post_session_error(std::string m) override {
        std::lock_guard lock(r_->mutex);
        r_->session_errors.push_back(std::move(m));
        return {};
    }
    PostResult bump_session_epoch() override {
        std::lock_guard lock(r_->mutex);
        ++r_->epochs;
        return {};
    }
    PostResult bump_keyframe_epoch() override { return {}; }

private:
    std::shared_ptr<Received> r_;
};

// Links whose every message lands in `received`.
inline WorkerLinks recording_links(const std::shared_ptr<Received>& received) {
    WorkerLinks links;
    links.timeline = std::make_shared<RecordingTimelineUi>(received);
    links.thumbnails = [received](ThumbnailRequest m) -> PostResult {
        std::lock_guard lock(received->mutex);
        received->thumbnails.push_back(std::move(m));
        return {};
    };
    links.strips = [received](FilmstripRequest m) -> PostResult {
        std::lock_guard lock(received->mutex);
        received->strips.push_back(std::move(m));
        return {};
    };
    links.proxies = [received](ProxyRequest m) -> PostResult {
        std::lock_guard lock(received->mutex);
        received->proxies.push_back(std::move(m));
        return {};
    };
    links.evict_thumbnail = [received](std::uint64_t id) -> PostResult {
        std::lock_guard lock(received->mutex);
        received->evicted.push_back(id);
        return {};
    };
    return links;
}

// A stepped worker whose links record into `got`, with the drafts root in
// a temporary folder of its own.
struct SessionWorker {
    SessionWorker() {
        ::setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
        w.state().links = recording_links(got);
    }
    std::filesystem::path drafts_root() const { return dir.path / "data" / "Tarvine" / "projects"; }

    TempDir dir;
    SteppedWorker w;
    std::shared_ptr<Received> got = std::make_shared<Received>();
};

// Real files probed from a table: the facts each path answers.
class TableProber {
public:
    TableProber()
        : scoped_([this](const std::filesystem::path& p) -> std::expected<engine::MediaProbe, core::MediaError> {
              std::error_code ec;
              const auto key = std::filesystem::weakly_canonical(p, ec);
              if (auto it = table_.find(key); it != table_.end()) return it->second;
              return std::unexpected(core::MediaError{core::MediaError::Kind::Decode, "no decodable stream in " + p.string()});
          }) {}
    // Writes a small file at `p` that probes as `probe`.
    std::filesystem::path add(const std::filesystem::path& p, engine::MediaProbe probe) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "media";
        table_[std::filesystem::weakly_canonical(p)] = probe;
        return p;
    }

private:
    std::map<std::filesystem::path, engine::MediaProbe> table_;
    engine::import::ScopedMediaProber scoped_;
};

inline const engine::MediaProbe kVideo{30, 1, 90, 1920, 1080, true, false};
inline const engine::MediaProbe kBigVideo{30, 1, 90, 3840, 2160, true, false};
inline const engine::MediaProbe kStill{1000, 1, 0, 640, 480, false, true};
inline const engine::MediaProbe kAudio{1000, 1, 4000, 0, 0, true, false};

}  // namespace tarvine::desktop::preview_worker::testing
