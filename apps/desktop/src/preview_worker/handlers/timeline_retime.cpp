#include "preview_worker/handlers/timeline_retime.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/ids.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

constexpr std::string_view kTarget = "tarvine_desktop::preview_worker::clip_retime";

std::string flag(bool b) { return b ? "true" : "false"; }

// Parses the id and applies `make(target)` to every target in one history
// group; the first refusal rolls them all back. Returns the parsed id and
// the number of targets on success.
template <class Make>
std::optional<std::pair<models::ClipId, std::size_t>> retime(engine::Engine& engine, std::string_view text,
                                                             bool linkage, std::string_view label,
                                                             std::string_view failure, Make&& make,
                                                             const WorkerLinks& links) {
    const auto parsed = parse_id(text);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, fmt::format("{} ignored: unparsable clip id", label),
                  {{"clip", std::string(text)}});
        return std::nullopt;
    }
    const models::ClipId clip{*parsed};
    const std::vector<models::ClipId> targets =
        linkage ? linked_clip_ids(engine, clip) : std::vector<models::ClipId>{clip};
    engine.begin_history_group();
    for (models::ClipId target : targets) {
        if (auto failed = edit_helpers::apply_logged(engine, make(target))) {
            log_event(kTarget, spdlog::level::err, fmt::format("{} failed: {}", failure, *failed),
                      {{"clip_id", target.to_string()}});
            engine.rollback_history_group();
            publish::publish_projection(engine, links);
            return std::nullopt;
        }
    }
    engine.commit_history_group();
    return std::pair{clip, targets.size()};
}

}  // namespace

std::vector<models::ClipId> linked_clip_ids(const engine::Engine& engine, models::ClipId clip) {
    const models::Project& p = engine.project();
    const models::Clip* found = p.clip(clip);
    if (found == nullptr || !found->link) return {clip};
    std::vector<models::ClipId> group;
    for (models::TrackId id : p.timeline.order) {
        const models::Track* track = p.timeline.track(id);
        if (track == nullptr) continue;
        for (const models::Clip* c : track->clips_sorted()) {
            if (c->link == found->link) group.push_back(c->id);
        }
    }
    return group;
}

namespace clip_retime {

void set_clip_speed(engine::Engine& engine, std::string_view clip, std::int32_t num, std::int32_t den,
                    bool reversed, bool linkage, const WorkerLinks& links) {
    auto done = retime(
        engine, clip, linkage, "set-clip-speed", "set clip speed",
        [&](models::ClipId t) { return engine::action::SetClipSpeed{t, core::Rational{num, den}, reversed}; }, links);
    if (!done) return;
    log_event(kTarget, spdlog::level::info, "retimed clip",
              {{"clip_id", done->first.to_string()},
               {"num", std::to_string(num)},
               {"den", std::to_string(den)},
               {"reversed", flag(reversed)},
               {"clips", std::to_string(done->second)}});
    publish::publish_projection(engine, links);
}

void set_clip_pitch(engine::Engine& engine, std::string_view clip, bool preserve, bool linkage,
                    const WorkerLinks& links) {
    auto done = retime(
        engine, clip, linkage, "set-clip-pitch", "set clip pitch",
        [&](models::ClipId t) { return engine::action::SetClipPitch{t, preserve}; }, links);
    if (!done) return;
    log_event(kTarget, spdlog::level::info, "set clip pitch",
              {{"clip_id", done->first.to_string()},
               {"preserve", flag(preserve)},
               {"clips", std::to_string(done->second)}});
    publish::publish_projection(engine, links);
}

void set_denoise(engine::Engine& engine, std::string_view clip, bool denoise, bool linkage,
                 const WorkerLinks& links) {
    auto done = retime(
        engine, clip, linkage, "set-denoise", "set denoise",
        [&](models::ClipId t) { return engine::action::SetDenoise{t, denoise}; }, links);
    if (!done) return;
    log_event(kTarget, spdlog::level::info, "set denoise",
              {{"clip_id", done->first.to_string()},
               {"denoise", flag(denoise)},
               {"clips", std::to_string(done->second)}});
    publish::publish_projection(engine, links);
}

void set_speed_curve(engine::Engine& engine, std::string_view clip,
                     const std::optional<models::Param<float>>& curve, bool linkage, const WorkerLinks& links) {
    auto done = retime(
        engine, clip, linkage, "set-speed-curve", "set speed curve",
        [&](models::ClipId t) { return engine::action::SetSpeedCurve{t, curve}; }, links);
    if (!done) return;
    std::size_t points = 0;
    if (curve) {
        if (const auto* keys = curve->keyframes()) points = keys->size();
    }
    log_event(kTarget, spdlog::level::info, "set speed ramp",
              {{"clip_id", done->first.to_string()},
               {"points", std::to_string(points)},
               {"clips", std::to_string(done->second)}});
    publish::publish_projection(engine, links);
}

void set_speed_curve_point(engine::Engine& engine, std::string_view clip, std::uint64_t index, float value,
                           bool linkage, const WorkerLinks& links) {
    const auto parsed = parse_id(clip);
    if (!parsed) {
        log_event(kTarget, spdlog::level::err, "set-speed-curve-point ignored: unparsable clip id",
                  {{"clip", std::string(clip)}});
        return;
    }
    const models::ClipId id{*parsed};
    const models::Clip* found = engine.project().clip(id);
    if (found == nullptr) {
        log_event(kTarget, spdlog::level::err, "set-speed-curve-point ignored: unknown clip",
                  {{"clip_id", id.to_string()}});
        return;
    }
    models::Param<float> curve = found->speed_curve;
    const auto* keys = curve.keyframes();
    if (keys == nullptr || index >= keys->size()) {
        log_event(kTarget, spdlog::level::warn, "set-speed-curve-point ignored: index out of range",
                  {{"clip_id", id.to_string()}, {"index", std::to_string(index)}});
        return;
    }
    const models::Keyframe<float> point = (*keys)[index];
    // A NaN stays NaN, so the engine refuses it with its own text.
    const float clamped = std::clamp(value, 0.05F, 100.0F);
    curve.upsert_keyframe(point.tick, clamped, point.easing);
    set_speed_curve(engine, clip, curve, linkage, links);
}

}  // namespace clip_retime
}  // namespace tarvine::desktop::preview_worker
