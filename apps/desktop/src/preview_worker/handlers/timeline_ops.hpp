#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/generator.hpp"

// The timeline's drag edits (move, insert-move, trim), generated content
// and shape sizes, and the track header flags.
namespace tarvine::desktop::preview_worker::timeline_ops {

void move_clip(engine::Engine& engine, std::string_view clip, std::string_view to_track, std::int64_t row,
               std::int64_t start_tick, bool insert, bool magnet, const WorkerLinks& links);
void trim_clip(engine::Engine& engine, std::string_view clip, std::int64_t start_tick, std::int64_t duration_ticks,
               bool linkage, bool magnet, const WorkerLinks& links);

// The shape clip's generator resized to constant sides of at least 1; none
// for a non-finite size, an unparsable id or any clip that is not a shape.
[[nodiscard]] std::optional<models::Generator> generator_geometry(const engine::Engine& engine, std::string_view clip,
                                                                  float width, float height);

void set_generator(engine::Engine& engine, std::string_view clip, models::Generator generator,
                   const WorkerLinks& links);
void set_generator_geometry(engine::Engine& engine, std::string_view clip, float width, float height,
                            const WorkerLinks& links);
// Installs the resized shape as the live generator override; true when it did.
bool preview_generator_geometry(engine::Engine& engine, std::string_view clip, float width, float height);

// Flag kinds: 0 enabled, 1 muted, 2 locked, 3 ducking source.
void set_track_flag(engine::Engine& engine, std::string_view track, std::uint8_t flag, bool value,
                    const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::timeline_ops
