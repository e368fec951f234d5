#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"

// Structural clip edits of the toolbar and the clip menu: split, delete,
// ripple delete, group move, unlink, reverse, extract audio, the main-track
// magnet's pack and stepping through the history.
namespace tarvine::desktop::preview_worker::clipboard {

struct GroupMoveRecord {
    std::string clip_id;
    std::string to_track;
    std::int64_t start_tick = 0;
};

void split_clip(engine::Engine& engine, std::string_view clip, std::int64_t tick, bool linkage,
                const WorkerLinks& links);
void delete_clips(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet,
                  const WorkerLinks& links);
void ripple_delete(engine::Engine& engine, const std::vector<std::string>& clips, const WorkerLinks& links);
void move_group(engine::Engine& engine, const std::vector<GroupMoveRecord>& moves, const WorkerLinks& links);
void unlink_clips(engine::Engine& engine, const std::vector<std::string>& clips, const WorkerLinks& links);
void reverse_clip(engine::Engine& engine, std::string_view clip, bool linkage, const WorkerLinks& links);
void extract_audio(engine::Engine& engine, std::string_view clip, const WorkerLinks& links);
// Packs the main track's clips back to back from 0, keeping their order.
void apply_magnet(engine::Engine& engine, const WorkerLinks& links);
void history_step(engine::Engine& engine, bool redo, const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::clipboard
