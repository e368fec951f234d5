#pragma once

// A renderer for tests: draws nothing, writes down every call it receives
// and what the live overrides held at that moment, and fails on request.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tarvine/engine/renderer.hpp"

namespace tarvine::engine::fakes {

struct RendererLog {
    // One line per call: "render_frame", "clear_media_caches",
    // "invalidate_media MediaId(3)", "set_use_proxies false", ...
    std::vector<std::string> calls;

    // What the overrides view held at the last render call that took one.
    struct SeenOverrides {
        std::optional<TransformOverride> transform;
        std::optional<models::ClipId> generator_clip;
        std::optional<models::ClipId> look_clip;
        bool look_has_filter = false;
        std::optional<models::ColorAdjustments> look_adjust;
        std::optional<models::ClipId> styles_clip;
    };
    std::optional<SeenOverrides> last_overrides;

    std::set<models::MediaId> proxies;
    bool use_proxies = true;
    // Whether proxies were on while the last export ran.
    std::optional<bool> proxies_during_export;

    // Failures to answer with, taken by the next call of that kind.
    std::optional<RenderError> fail_render;
    std::optional<RenderError> fail_export;
    std::uint64_t export_frames = 240;

    // Stage times the renders report, one taken per render; once they run
    // out the last one taken stays.
    std::deque<StageTimings> scripted_timings;
    StageTimings last_timings;
    // How long every render takes.
    std::chrono::microseconds render_delay{0};
    // Called with the project and the time of each render.
    std::function<void(const models::Project&, core::RationalTime)> on_render;
    std::pair<std::uint32_t, std::uint32_t> canvas{1920, 1080};

    [[nodiscard]] std::size_t count(std::string_view call) const {
        std::size_t n = 0;
        for (const auto& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
};

class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}

    // A factory handing out one recording renderer that writes into `log`.
    static RendererFactory factory(std::shared_ptr<RendererLog> log) {
        return [log]() -> std::expected<RendererPtr, RenderError> {
            return std::make_unique<RecordingRenderer>(log);
        };
    }
    // A factory that fails as the GPU would.
    static RendererFactory failing_factory(RenderError error) {
        return [error]() -> std::expected<RendererPtr, RenderError> {
            return std::unexpected(error);
        };
    }

    std::expected<core::RgbaImage, RenderError> render_frame(const models::Project& project,
                                                             core::RationalTime at, std::uint32_t w,
                                                             std::uint32_t h,
                                                             const LiveOverrides& o) override {
        note("render_frame", o);
        rendering(project, at);
        if (auto e = take(log_->fail_render)) {
            return std::unexpected(*e);
        }
        return core::RgbaImage::make(w == 0 ? 1 : w, h == 0 ? 1 : h);
    }

    std::expected<void, RenderError> render_cached_frame(const models::Project& project,
                                                         core::RationalTime at, std::uint32_t w,
                                                         std::uint32_t h, const LiveOverrides& o,
                                                         bool seek, FrameSink& sink) override {
        note(seek ? "render_cached_frame seek" : "render_cached_frame", o);
        rendering(project, at);
        if (auto e = take(log_->fail_render)) {
            return std::unexpected(*e);
        }
        sink.prepare(w, h);
        return {};
    }

    std::expected<void, RenderError> render_idle_frame(const models::Project& project,
                                                       core::RationalTime at, const LiveOverrides& o,
                                                       bool seek, FrameSink& sink) override {
        note(seek ? "render_idle_frame seek" : "render_idle_frame", o);
        rendering(project, at);
        if (auto e = take(log_->fail_render)) {
            return std::unexpected(*e);
        }
        sink.prepare(log_->canvas.first, log_->canvas.second);
        return {};
    }

    std::expected<std::optional<GestureFrames>, RenderError> render_gesture_frames(
        const models::Project&, core::RationalTime, models::ClipId clip, std::uint32_t w,
        std::uint32_t h) override {
        log_->calls.push_back("render_gesture_frames " + clip.debug_string());
        if (auto e = take(log_->fail_render)) {
            return std::unexpected(*e);
        }
        return GestureFrames{core::RgbaImage::make(w, h), core::RgbaImage::make(w, h), std::nullopt};
    }

    std::optional<std::pair<std::uint32_t, std::uint32_t>> render_clip_raster(
        const models::Generator&, std::uint32_t canvas_width, std::uint32_t canvas_height,
        std::int64_t local_tick) override {
        log_->calls.push_back("render_clip_raster " + std::to_string(canvas_width) + "x" +
                              std::to_string(canvas_height) + " @" + std::to_string(local_tick));
        return std::pair{canvas_width / 2, canvas_height / 2};
    }

    StageTimings last_stage_timings() const override { return log_->last_timings; }

    std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project&) override {
        return log_->canvas;
    }

    void clear_media_caches() override { log_->calls.emplace_back("clear_media_caches"); }
    void invalidate_media(models::MediaId media) override {
        log_->calls.push_back("invalidate_media " + media.debug_string());
    }
    void bind_proxy(models::MediaId media, std::filesystem::path) override {
        log_->calls.push_back("bind_proxy " + media.debug_string());
        log_->proxies.insert(media);
    }
    void unbind_proxy(models::MediaId media) override {
        log_->calls.push_back("unbind_proxy " + media.debug_string());
        log_->proxies.erase(media);
    }
    void clear_proxies() override {
        log_->calls.emplace_back("clear_proxies");
        log_->proxies.clear();
    }
    void set_use_proxies(bool on) override {
        log_->calls.push_back(on ? "set_use_proxies true" : "set_use_proxies false");
        log_->use_proxies = on;
    }
    std::expected<std::uint64_t, RenderError> export_project(
        const models::Project&, const std::filesystem::path& destination) override {
        log_->calls.push_back("export " + destination.string());
        log_->proxies_during_export = log_->use_proxies;
        if (auto e = take(log_->fail_export)) {
            return std::unexpected(*e);
        }
        return log_->export_frames;
    }

private:
    static std::optional<RenderError> take(std::optional<RenderError>& slot) {
        std::optional<RenderError> e = std::move(slot);
        slot.reset();
        return e;
    }

    void rendering(const models::Project& project, core::RationalTime at) {
        if (log_->render_delay.count() > 0) std::this_thread::sleep_for(log_->render_delay);
        if (!log_->scripted_timings.empty()) {
            log_->last_timings = log_->scripted_timings.front();
            log_->scripted_timings.pop_front();
        }
        if (log_->on_render) log_->on_render(project, at);
    }

    void note(std::string call, const LiveOverrides& o) {
        log_->calls.push_back(std::move(call));
        RendererLog::SeenOverrides seen;
        seen.transform = o.transform;
        if (o.generator != nullptr) {
            seen.generator_clip = o.generator_clip;
        }
        if (o.look_adjust != nullptr) {
            seen.look_clip = o.look_clip;
            seen.look_adjust = *o.look_adjust;
            seen.look_has_filter = o.look_filter != nullptr;
        }
        if (o.styles != nullptr) {
            seen.styles_clip = o.styles_clip;
        }
        log_->last_overrides = std::move(seen);
    }

    std::shared_ptr<RendererLog> log_;
};

}  // namespace tarvine::engine::fakes
