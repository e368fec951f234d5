#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "tarvine/core/image.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/engine/live_overrides.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::models {
struct Project;
}

namespace tarvine::engine {

// How long the stages of the last rendered frame took, in milliseconds:
// media decoding, the rest of the first stage (at least 0), compositing.
struct StageTimings {
    double decode_ms = 0;
    double raster_ms = 0;
    double composite_ms = 0;
    bool operator==(const StageTimings&) const = default;
};

// What the engine needs of the render pipeline. The engine owns exactly one
// renderer for its whole life and hands it the project with every call.
class Renderer {
public:
    virtual ~Renderer() = default;

    // The frame at `at`, scaled down (never up) to fit max_width x max_height
    // (0 means no limit).
    virtual std::expected<core::RgbaImage, RenderError> render_frame(
        const models::Project& project, core::RationalTime at, std::uint32_t max_width,
        std::uint32_t max_height, const LiveOverrides& overrides) = 0;

    // As render_frame, drawn into the caller's sink; `seek` asks the decoders
    // for random access rather than decoding forward.
    virtual std::expected<void, RenderError> render_cached_frame(
        const models::Project& project, core::RationalTime at, std::uint32_t max_width,
        std::uint32_t max_height, const LiveOverrides& overrides, bool seek, FrameSink& sink) = 0;

    // At canvas size, into the caller's sink.
    virtual std::expected<void, RenderError> render_idle_frame(const models::Project& project,
                                                               core::RationalTime at,
                                                               const LiveOverrides& overrides,
                                                               bool seek, FrameSink& sink) = 0;

    // The frame without `clip` and the clip's own sprite, for a canvas drag;
    // nothing when the clip cannot be drawn on its own.
    virtual std::expected<std::optional<GestureFrames>, RenderError> render_gesture_frames(
        const models::Project& project, core::RationalTime at, models::ClipId clip,
        std::uint32_t max_width, std::uint32_t max_height) = 0;

    // The natural size in pixels of a generator's content at a canvas size.
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> render_clip_raster(
        const models::Generator& generator, std::uint32_t canvas_width,
        std::uint32_t canvas_height, std::int64_t local_tick) = 0;

    // The project's canvas size in pixels.
    virtual std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project) = 0;

    // Drops every cached decoder and frame.
    virtual void clear_media_caches() = 0;
    // Drops the cached entries of one media item.
    virtual void invalidate_media(models::MediaId media) = 0;

    // Draws a media item from a finished proxy file from now on.
    virtual void bind_proxy(models::MediaId media, std::filesystem::path proxy) = 0;
    virtual void unbind_proxy(models::MediaId media) = 0;
    // Removes every proxy binding; the ids they name mean nothing in another project.
    virtual void clear_proxies() = 0;
    virtual void set_use_proxies(bool on) = 0;

    // The stage times of the frame rendered last.
    [[nodiscard]] virtual StageTimings last_stage_timings() const = 0;

    // Exports the project at its canvas size and frame rate; returns the
    // number of frames written.
    virtual std::expected<std::uint64_t, RenderError> export_project(
        const models::Project& project, const std::filesystem::path& destination) = 0;
};

using RendererPtr = std::unique_ptr<Renderer>;
// Creates the engine's renderer; the engine calls it once, when it is created.
using RendererFactory = std::function<std::expected<RendererPtr, RenderError>()>;

}  // namespace tarvine::engine
