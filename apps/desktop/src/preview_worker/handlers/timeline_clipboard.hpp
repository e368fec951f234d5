#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "preview_worker/clipboard_entry.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"

// The worker's own clip clipboard: copy, paste (rippling on the main track
// with the magnet, else as a block) and duplicate.
namespace tarvine::desktop::preview_worker::clipboard {

// The earliest start among the copied clips and the entries by offset;
// none when no id names a placed clip. Reads the project only.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::vector<ClipboardEntry>>> copy_clips(
    const engine::Engine& engine, const std::vector<std::string>& clips);

void paste(engine::Engine& engine, const std::vector<ClipboardEntry>& entries, std::int64_t tick, bool magnet,
           const WorkerLinks& links);
void duplicate_clips(engine::Engine& engine, const std::vector<std::string>& clips, bool magnet,
                     const WorkerLinks& links);

struct Placement {
    models::TrackId track;
    std::int64_t start = 0;
    const ClipboardEntry* entry = nullptr;
};
// Places the block at the smallest shift at which all of it lands on free
// space, then links the copies of each linked group among themselves.
// Opens no history group; the error text of the first failing step.
[[nodiscard]] std::optional<std::string> place_block(engine::Engine& engine, const std::vector<Placement>& block);

}  // namespace tarvine::desktop::preview_worker::clipboard
