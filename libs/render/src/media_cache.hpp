#pragma once

// The renderer's media tables: one open video decoder per media item and
// slot, every decoded still, the proxy bindings. Used from the renderer's
// thread only; entries leave only through the renderer's own operations.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <unordered_map>

#include "tarvine/core/image.hpp"
#include "tarvine/decoder/decoder.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/render/renderer.hpp"

namespace tarvine::models {
class Project;
}

namespace tarvine::render {

class MediaCache {
public:
    explicit MediaCache(VideoOpener opener = {});

    // The frame of `media` at source time `at` from the decoder of `slot`:
    // with `seek`, the nearest frame fast (scrubbing); otherwise the frame
    // that shows at `at`. At the end of the stream, a frame a few frames back.
    [[nodiscard]] std::expected<decoder::DecodedFrame, engine::RenderError> video_frame(const models::Project& project,
                                                                                       models::MediaId media,
                                                                                       std::uint32_t slot,
                                                                                       core::RationalTime at,
                                                                                       bool seek);

    // The decoded still, loaded on first use; the reference stays valid until
    // the still is invalidated or the tables are cleared.
    [[nodiscard]] std::expected<const core::RgbaImage*, engine::RenderError> still_image(
        const models::Project& project, models::MediaId media);

    void clear();
    void invalidate(models::MediaId media);
    // Decoders only: they reopen from the new source on next use.
    void drop_decoders();

    void bind_proxy(models::MediaId media, std::filesystem::path proxy);
    void unbind_proxy(models::MediaId media);
    void clear_proxies();
    void set_use_proxies(bool on);
    void set_cpu_frames(bool on) { cpu_frames_ = on; }
    [[nodiscard]] bool cpu_frames() const { return cpu_frames_; }
    [[nodiscard]] const std::unordered_map<models::MediaId, std::filesystem::path>& proxies() const {
        return proxies_;
    }
    [[nodiscard]] std::size_t decoder_count() const { return decoders_.size(); }
    [[nodiscard]] std::size_t still_count() const { return stills_.size(); }

private:
    VideoOpener opener_;
    std::map<std::pair<models::MediaId, std::uint32_t>, decoder::VideoDecoderPtr> decoders_;
    std::unordered_map<models::MediaId, core::RgbaImage> stills_;
    std::unordered_map<models::MediaId, std::filesystem::path> proxies_;
    bool use_proxies_ = true;
    bool cpu_frames_ = false;
};

}  // namespace tarvine::render
