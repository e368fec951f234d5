#pragma once

// What the preview worker posts and sends through. Every port answers the
// posting error's text when the other side is gone (the UI's event loop has
// ended, a worker thread has stopped); the worker logs it and goes on.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tarvine/core/channel.hpp"
#include "tarvine/core/image.hpp"

namespace tarvine::models {
struct Project;
}

namespace tarvine::desktop::preview_worker {

struct ProjectProjection;

using PostResult = std::expected<void, std::string>;

// A preview frame: RGBA, shared by the frame cache, the worker and the UI
// without copying.
using Frame = std::shared_ptr<const core::RgbaImage>;

// The UI object that shows preview frames. Each call posts a task to the UI
// thread; the task does nothing when the object is gone by then.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual PostResult show_frame(Frame frame) = 0;
    // A directly rendered frame; leaves the gesture sprite mode first when asked.
    virtual PostResult refresh_frame(core::RgbaImage frame, bool leave_sprite_mode) = 0;
    virtual PostResult leave_sprite_mode() = 0;
};

// What an export shows while it runs and when it ends.
struct ExportState {
    bool running = false;
    std::uint64_t frames_done = 0;
    std::uint64_t frames_total = 0;
    float progress = 0;
    bool succeeded = false;
    bool failed = false;
    std::string message;
};

class TimelineUi {
public:
    virtual ~TimelineUi() = default;
    // The task builds the project view on the UI thread and writes it with
    // the projection's flags.
    virtual PostResult publish_projection(ProjectProjection projection) = 0;
    virtual PostResult post_session_error(std::string message) = 0;
    virtual PostResult bump_session_epoch() = 0;
    virtual PostResult bump_keyframe_epoch() = 0;
};

class ExportUi {
public:
    virtual ~ExportUi() = default;
    virtual PostResult post_export_state(ExportState state) = 0;
};

// Messages to the library workers.
struct ThumbnailRequest {
    std::filesystem::path path;
    std::uint64_t media_id = 0;
    std::uint8_t kind = 0;  // 0 picture from a video, 1 audio only, 2 still image
};

namespace strips {
struct RegisterMedia { std::uint64_t media_id = 0; std::filesystem::path path; };
struct RegisterProxy { std::uint64_t media_id = 0; std::filesystem::path proxy_path; };
struct ClearProxies {};
struct WaveformTiles { std::uint64_t media_id = 0; std::vector<std::int64_t> tile_starts_us; };
struct FilmstripTiles {
    std::uint64_t media_id = 0;
    std::vector<std::int64_t> tile_starts_us;
    std::int32_t level = 0;
};
}  // namespace strips
using FilmstripRequest = std::variant<strips::RegisterMedia, strips::RegisterProxy,
                                      strips::ClearProxies, strips::WaveformTiles,
                                      strips::FilmstripTiles>;

struct ProxyRequest {
    std::filesystem::path media_path;
    std::uint64_t media_id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

template <class M>
using Port = std::function<PostResult(M)>;

// A port over a channel sender: a stopped receiver becomes the send error.
template <class M>
Port<M> port_of(core::Sender<M> sender) {
    return [sender = std::move(sender)](M message) -> PostResult {
        if (!sender.send(std::move(message))) {
            return std::unexpected(std::string(core::kSendDisconnected));
        }
        return {};
    };
}

struct WorkerLinks {
    Port<ThumbnailRequest> thumbnails;
    Port<FilmstripRequest> strips;
    Port<ProxyRequest> proxies;
    // The audio mixer's copy of every published project; empty without a mixer.
    Port<std::shared_ptr<const models::Project>> mixer;
    // Posts to the UI thread's thumbnail cache: forget the media id's picture.
    Port<std::uint64_t> evict_thumbnail;
    std::shared_ptr<TimelineUi> timeline;
    std::shared_ptr<ExportUi> export_ui;
};

}  // namespace tarvine::desktop::preview_worker
