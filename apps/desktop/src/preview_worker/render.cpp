#include "preview_worker/render.hpp"

#include <string>

#include <fmt/format.h>

#include "preview_worker/log.hpp"
#include "preview_worker/overrides.hpp"

namespace tarvine::desktop::preview_worker::render {
namespace {

std::string bound_text(Bound b) { return fmt::format("{}x{}", b.width, b.height); }

void frame_failed(std::int64_t tick, const std::string& error) {
    log_event(kRenderTarget, spdlog::level::err, fmt::format("preview frame failed: {}", error),
              {{"tick", std::to_string(tick)}});
}

void delivery_failed(const std::string& error) {
    log_event(kRenderTarget, spdlog::level::err,
              fmt::format("failed to deliver preview frame to UI: {}", error));
}

}  // namespace

Frame render_current(WorkerState& s, std::int64_t tick, bool scrubbing) {
    const Bound bound = render_bound(s.fit);
    const FrameKey key{tick, s.engine.revision(), bound};
    const bool bypass = scrubbing || overrides::any_active(s.engine);
    if (!bypass) {
        if (Frame hit = s.cache.get(key)) return hit;
    }

    engine::ImageSink sink;
    const Instant started = s.clock->now();
    auto rendered = s.engine.render_cached_frame(core::RationalTime{tick, s.rate}, bound.width,
                                                 bound.height, scrubbing, sink);
    const double ms = Millis(s.clock->now() - started).count();
    if (!rendered) {
        frame_failed(tick, rendered.error().message());
        return nullptr;
    }
    const engine::StageTimings timings = s.engine.renderer().last_stage_timings();
    quality_tier(s.fit, timings.raster_ms + timings.composite_ms, s.clock->now());
    if (ms > 250) {
        log_event(kRenderTarget, spdlog::level::warn, fmt::format("slow preview render: {:.0f} ms", ms),
                  {{"tick", std::to_string(tick)},
                   {"bound", bound_text(bound)},
                   {"tier", std::to_string(s.fit.tier)}});
    } else {
        log_event(kRenderTarget, spdlog::level::debug, fmt::format("preview render: {:.1f} ms", ms),
                  {{"tick", std::to_string(tick)}, {"bound", bound_text(bound)}});
    }
    if (!sink.image) {
        frame_failed(tick, "internal error: the renderer reported success without a frame");
        return nullptr;
    }
    Frame frame = std::make_shared<const core::RgbaImage>(std::move(*sink.image));
    if (!bypass) s.cache.insert(key, frame);
    return frame;
}

void deliver_frame(WorkerState& s, std::int64_t tick, bool scrubbing) {
    Frame frame = render_current(s, tick, scrubbing);
    if (!frame) return;
    if (auto posted = s.frame_target->show_frame(std::move(frame)); !posted) {
        delivery_failed(posted.error());
    }
}

void refresh_frame(WorkerState& s, std::int64_t tick) {
    const bool was_sprite = s.gesture_sprite;
    s.gesture_sprite = false;
    const Bound bound = render_bound(s.fit);
    const Instant started = s.clock->now();
    auto image = s.engine.render_preview_frame(core::RationalTime{tick, s.rate}, bound.width, bound.height);
    const Instant finished = s.clock->now();
    if (!image) {
        if (was_sprite) clear_gesture_sprite(*s.frame_target);
        frame_failed(tick, image.error().message());
        return;
    }
    quality_tier(s.fit, Millis(finished - started).count(), finished);
    if (auto posted = s.frame_target->refresh_frame(std::move(*image), was_sprite); !posted) {
        delivery_failed(posted.error());
    }
}

void clear_gesture_sprite(FrameTarget& target) {
    if (auto posted = target.leave_sprite_mode(); !posted) {
        log_event(kRenderTarget, spdlog::level::err,
                  fmt::format("failed to clear gesture sprite mode on UI: {}", posted.error()));
    }
}

}  // namespace tarvine::desktop::preview_worker::render
