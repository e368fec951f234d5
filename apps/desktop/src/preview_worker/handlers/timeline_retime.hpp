#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/param.hpp"

// Speed, direction, pitch, noise reduction and speed ramps. With linkage on
// an edit reaches the clip's whole link group, so a video clip and its
// audio never drift apart; every edit is one undo step, all or nothing.
namespace tarvine::desktop::preview_worker {

// The clip's link group, tracks in timeline order and clips by position;
// the clip alone when it has no link or is not on the timeline.
[[nodiscard]] std::vector<models::ClipId> linked_clip_ids(const engine::Engine& engine, models::ClipId clip);

namespace clip_retime {

void set_clip_speed(engine::Engine& engine, std::string_view clip, std::int32_t num, std::int32_t den,
                    bool reversed, bool linkage, const WorkerLinks& links);
void set_clip_pitch(engine::Engine& engine, std::string_view clip, bool preserve, bool linkage,
                    const WorkerLinks& links);
void set_denoise(engine::Engine& engine, std::string_view clip, bool denoise, bool linkage,
                 const WorkerLinks& links);
void set_speed_curve(engine::Engine& engine, std::string_view clip,
                     const std::optional<models::Param<float>>& curve, bool linkage, const WorkerLinks& links);
void set_speed_curve_point(engine::Engine& engine, std::string_view clip, std::uint64_t index, float value,
                           bool linkage, const WorkerLinks& links);

}  // namespace clip_retime
}  // namespace tarvine::desktop::preview_worker
