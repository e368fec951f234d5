#pragma once

// The download cache as start-up needs it: its folder, its quota and the
// flag that holds maintenance back until the saved projects' downloads are
// known. Eviction, leases and protection come with the cache itself.

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace tarvine::desktop::engine_session {

class DownloadCache {
public:
    // Touches no file; nothing is protected and maintenance is not blocked.
    DownloadCache(std::filesystem::path root, std::uint64_t quota_bytes)
        : root_(std::move(root)), quota_bytes_(quota_bytes) {}

    [[nodiscard]] std::filesystem::path root() const { return root_; }
    [[nodiscard]] std::uint64_t quota_bytes() const { return quota_bytes_.load(); }

    void block_maintenance() { blocked_.store(true); }
    void unblock_maintenance() { blocked_.store(false); }
    [[nodiscard]] bool maintenance_blocked() const { return blocked_.load(); }

private:
    std::filesystem::path root_;
    std::atomic<std::uint64_t> quota_bytes_;
    std::atomic<bool> blocked_{false};
};

}  // namespace tarvine::desktop::engine_session
