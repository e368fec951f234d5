// The renderer behind the engine's seam, on the Vulkan compositor.

#include "tarvine/render/renderer.hpp"

#include <chrono>
#include <unordered_map>

#include "log.hpp"
#include "media_cache.hpp"
#include "realize.hpp"
#include "tarvine/compositor/compositor.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/export.hpp"
#include "tarvine/render/frame_ops.hpp"
#include "tarvine/render/resolve.hpp"

namespace tarvine::render {
namespace {

using engine::RenderError;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

class TargetAdapter final : public compositor::FrameTarget {
public:
    explicit TargetAdapter(engine::FrameSink& sink) : sink_(sink) {}
    std::span<std::uint8_t> prepare(std::uint32_t w, std::uint32_t h) override { return sink_.prepare(w, h); }

private:
    engine::FrameSink& sink_;
};

// A failure of one realisation, with the compositor's kind kept so that the
// retry can test it.
struct Failure {
    RenderError error;
    bool unsupported_frame = false;
};

class VulkanRenderer final : public engine::Renderer, public export_::ExportRenderer {
public:
    VulkanRenderer(compositor::Compositor comp, VideoOpener opener)
        : comp_(std::move(comp)), media_(std::move(opener)) {
        tables_.text.system.set_max_raster_side(comp_.max_texture_size());
    }

    std::expected<core::RgbaImage, RenderError> render_frame(const models::Project& project, core::RationalTime at,
                                                             std::uint32_t max_width, std::uint32_t max_height,
                                                             const engine::LiveOverrides& overrides) override {
        auto frame = resolved(project, at, overrides);
        if (!frame) {
            return std::unexpected(std::move(frame.error()));
        }
        downscale(*frame, max_width, max_height);
        return render_scene_into(project, *frame);
    }

    std::expected<void, RenderError> render_cached_frame(const models::Project& project, core::RationalTime at,
                                                         std::uint32_t max_width, std::uint32_t max_height,
                                                         const engine::LiveOverrides& overrides, bool seek,
                                                         engine::FrameSink& sink) override {
        auto frame = resolved(project, at, overrides);
        if (!frame) {
            return std::unexpected(std::move(frame.error()));
        }
        downscale(*frame, max_width, max_height);
        return render_with_retry(project, *frame, sink, seek);
    }

    std::expected<void, RenderError> render_idle_frame(const models::Project& project, core::RationalTime at,
                                                       const engine::LiveOverrides& overrides, bool seek,
                                                       engine::FrameSink& sink) override {
        auto frame = resolved(project, at, overrides);
        if (!frame) {
            return std::unexpected(std::move(frame.error()));
        }
        return render_with_retry(project, *frame, sink, seek);
    }

    std::expected<std::optional<engine::GestureFrames>, RenderError> render_gesture_frames(
        const models::Project& project, core::RationalTime at, models::ClipId clip, std::uint32_t max_width,
        std::uint32_t max_height) override {
        auto split = resolve::split_for_gesture(project, at, clip);
        if (!split) {
            return std::unexpected(std::move(split.error()));
        }
        if (!*split) {
            return std::optional<engine::GestureFrames>{};
        }
        GestureSplit& g = **split;
        for (ResolvedFrame* f : {&g.below, &g.sprite, &g.above}) {
            downscale(*f, max_width, max_height);
        }
        auto background = render_scene_into(project, g.below);
        if (!background) {
            return std::unexpected(std::move(background.error()));
        }
        auto sprite = render_scene_into(project, g.sprite);
        if (!sprite) {
            return std::unexpected(std::move(sprite.error()));
        }
        unpremultiply_rgba(sprite->data);
        engine::GestureFrames out{std::move(*background), std::move(*sprite), std::nullopt};
        if (!g.above.items.empty()) {
            auto fg = render_scene_into(project, g.above);
            if (!fg) {
                return std::unexpected(std::move(fg.error()));
            }
            unpremultiply_rgba(fg->data);
            out.foreground = std::move(*fg);
        }
        return std::optional<engine::GestureFrames>{std::move(out)};
    }

    std::optional<std::pair<std::uint32_t, std::uint32_t>> render_clip_raster(const models::Generator& generator,
                                                                              std::uint32_t canvas_width,
                                                                              std::uint32_t canvas_height,
                                                                              std::int64_t local_tick) override {
        // The generator alone, untransformed, in a clip long enough to hold the tick.
        static const models::Project host = *models::Project::make("raster", {30, 1});
        const std::int64_t tick = std::max<std::int64_t>(local_tick, 0);
        const models::Clip clip = models::Clip::make(models::ClipId{}, generator,
                                                     {{0, {30, 1}}, {tick + 1, {30, 1}}});
        auto item = resolve::sample_params(host, clip, tick, static_cast<float>(canvas_width),
                                           static_cast<float>(canvas_height), {});
        if (!item || !*item) {
            return std::nullopt;
        }
        if ((*item)->raster_sized) {
            // Path rasters are measured by the shape rasteriser, which this
            // renderer does not have yet.
            const auto* t = std::get_if<content::Text>(&(*item)->content);
            if (t == nullptr) {
                return std::nullopt;
            }
            const core::RgbaImage img = text::render_text_layer(tables_.text.system, t->text, t->params);
            if (img.width == 0 || img.height == 0) {
                return std::nullopt;
            }
            return std::pair{img.width, img.height};
        }
        const auto side = [](float v) {
            const double r = std::round(static_cast<double>(v));
            return r <= 0.0 ? 0U : (r >= 4294967295.0 ? 0xFFFFFFFFU : static_cast<std::uint32_t>(r));
        };
        return std::pair{side((*item)->size[0]), side((*item)->size[1])};
    }

    std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project) override {
        return resolve::canvas_size(project);
    }

    void clear_media_caches() override {
        media_.clear();
        tables_.luts.clear();
    }
    void invalidate_media(models::MediaId media) override { media_.invalidate(media); }
    void bind_proxy(models::MediaId media, std::filesystem::path proxy) override {
        media_.bind_proxy(media, std::move(proxy));
    }
    void unbind_proxy(models::MediaId media) override { media_.unbind_proxy(media); }
    void clear_proxies() override { media_.clear_proxies(); }
    void set_use_proxies(bool on) override { media_.set_use_proxies(on); }

    std::expected<std::uint64_t, RenderError> export_project(const models::Project& project,
                                                             const std::filesystem::path& destination) override {
        return export_::export_from_engine(*this, project, destination);
    }

    // The export's frame road: canvas size, or fitted into another size.
    std::expected<core::RgbaImage, RenderError> render_export_frame(const models::Project& project,
                                                                    core::RationalTime at) override {
        auto frame = resolved(project, at, {});
        if (!frame) {
            return std::unexpected(std::move(frame.error()));
        }
        return render_scene_into(project, *frame);
    }

    std::expected<core::RgbaImage, RenderError> render_export_frame_fitted(const models::Project& project,
                                                                           core::RationalTime at, std::uint32_t width,
                                                                           std::uint32_t height) override {
        auto frame = resolved(project, at, {});
        if (!frame) {
            return std::unexpected(std::move(frame.error()));
        }
        fit_frame_to(*frame, width, height);
        return render_scene_into(project, *frame);
    }

    [[nodiscard]] bool motion_blur() const override { return motion_blur_; }
    void set_motion_blur(bool on) override { motion_blur_ = on; }

    [[nodiscard]] std::vector<std::filesystem::path> proxy_files() const override {
        std::vector<std::filesystem::path> out;
        out.reserve(media_.proxies().size());
        for (const auto& [media, path] : media_.proxies()) {
            out.push_back(path);
        }
        return out;
    }

    [[nodiscard]] engine::StageTimings last_stage_timings() const override { return timings_; }

private:
    std::expected<ResolvedFrame, RenderError> resolved(const models::Project& project, core::RationalTime at,
                                                       const engine::LiveOverrides& overrides) {
        auto frame = resolve::resolve_frame(project, at, overrides);
        if (frame && motion_blur_) {
            resolve::attach_motion_samples(project, *frame);
        }
        return frame;
    }

    static void downscale(ResolvedFrame& frame, std::uint32_t max_width, std::uint32_t max_height) {
        if (auto f = preview_factor(frame.width, frame.height, max_width, max_height)) {
            scale_frame(frame, *f);
        }
    }

    std::expected<core::RgbaImage, RenderError> render_scene_into(const models::Project& project,
                                                                  const ResolvedFrame& frame) {
        engine::ImageSink sink;
        if (auto r = render_with_retry(project, frame, sink, false); !r) {
            return std::unexpected(std::move(r.error()));
        }
        if (!sink.image) {
            std::fprintf(stderr, "render_scene_into fills the sink on success\n");
            std::abort();
        }
        return std::move(*sink.image);
    }

    // One retry in CPU-frame mode when the compositor cannot take a frame's
    // GPU format; afterwards every decoder delivers CPU planes for good.
    std::expected<void, RenderError> render_with_retry(const models::Project& project, const ResolvedFrame& frame,
                                                       engine::FrameSink& sink, bool seek) {
        auto first = realize_scene(project, frame, sink, seek);
        if (first) {
            return {};
        }
        if (!first.error().unsupported_frame || media_.cpu_frames()) {
            return std::unexpected(std::move(first.error().error));
        }
        media_.set_cpu_frames(true);
        media_.drop_decoders();
        auto second = realize_scene(project, frame, sink, seek);
        if (!second) {
            return std::unexpected(std::move(second.error().error));
        }
        return {};
    }

    std::expected<void, Failure> realize_scene(const models::Project& project, const ResolvedFrame& frame,
                                               engine::FrameSink& sink, bool seek) {
        const Clock::time_point start = Clock::now();
        ++frames_rendered_;
        auto scene = realize::build_scene(frame, tables_, {project, media_, seek});
        if (!scene) {
            return std::unexpected(Failure{std::move(scene.error()), false});
        }
        const double decode_ms = scene->decode_ms;
        const double realise_ms = ms_since(start);
        const Clock::time_point composite_start = Clock::now();
        TargetAdapter target(sink);
        auto done = comp_.render_frame(scene->canvas, scene->items, target);
        if (!done) {
            const bool unsupported = done.error().is<compositor::CompositorError::UnsupportedFrame>();
            return std::unexpected(
                Failure{RenderError{RenderError::Compositor{done.error().message()}}, unsupported});
        }
        const double composite_ms = ms_since(composite_start);
        timings_ = {decode_ms, std::max(realise_ms - decode_ms, 0.0), composite_ms};
        const double total = realise_ms + composite_ms;
        if (total > 150.0) {
            log::realize().info(
                "slow frame render: {:.0f} ms decode_ms={:.1f} raster_ms={:.1f} composite_ms={:.1f} layers={} "
                "width={} height={}",
                total, timings_.decode_ms, timings_.raster_ms, timings_.composite_ms, scene->items.size(),
                frame.width, frame.height);
        } else {
            log::realize().trace("frame render: {:.1f} ms decode_ms={:.1f} raster_ms={:.1f} composite_ms={:.1f} layers={}",
                                 total, timings_.decode_ms, timings_.raster_ms, timings_.composite_ms,
                                 scene->items.size());
        }
        return {};
    }

    compositor::Compositor comp_;
    realize::Tables tables_;
    MediaCache media_;
    bool motion_blur_ = false;
    std::uint64_t frames_rendered_ = 0;
    engine::StageTimings timings_;
};

}  // namespace

std::expected<engine::RendererPtr, RenderError> make_renderer() { return testing::make_renderer({}); }

namespace testing {

std::expected<engine::RendererPtr, RenderError> make_renderer(VideoOpener opener) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        return std::unexpected(RenderError{RenderError::Compositor{comp.error().message()}});
    }
    return std::make_unique<VulkanRenderer>(std::move(*comp), std::move(opener));
}

}  // namespace testing

engine::RendererFactory renderer_factory() {
    return [] { return make_renderer(); };
}

}  // namespace tarvine::render
