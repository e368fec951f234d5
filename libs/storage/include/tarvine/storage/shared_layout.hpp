#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "tarvine/storage/cache_id.hpp"
#include "tarvine/storage/error.hpp"
#include "tarvine/storage/layout.hpp"

namespace tarvine::storage {

class SharedStorageLayout;

// What a cache gate holds at one moment; for diagnostics and tests.
struct CacheGateState {
    std::size_t holders = 0;
    std::size_t waiting_leases = 0;
    std::size_t waiting_exclusive = 0;
    bool exclusive = false;
};

// A writer's shared hold on one disk cache and the folder it writes into.
// While any lease is held no relocation or clear of that cache runs, and
// the folder stays where the lease says. Do not ask for a second lease of
// the same cache while holding one: a waiting exclusive hold blocks it.
class CacheLease {
public:
    CacheLease(CacheLease&& other) noexcept;
    CacheLease& operator=(CacheLease&& other) noexcept;
    CacheLease(const CacheLease&) = delete;
    CacheLease& operator=(const CacheLease&) = delete;
    ~CacheLease();

    [[nodiscard]] CacheId id() const { return id_; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    void release();

private:
    friend class SharedStorageLayout;
    CacheLease(std::shared_ptr<SharedStorageLayout> owner, CacheId id, std::filesystem::path folder)
        : owner_(std::move(owner)), id_(id), folder_(std::move(folder)) {}

    std::shared_ptr<SharedStorageLayout> owner_;
    CacheId id_;
    std::filesystem::path folder_;
};

// The sole hold on one disk cache: no lease is out and none is given until
// it is released. The relocation and the cache clear run under it.
class CacheExclusive {
public:
    CacheExclusive(CacheExclusive&& other) noexcept;
    CacheExclusive& operator=(CacheExclusive&& other) noexcept;
    CacheExclusive(const CacheExclusive&) = delete;
    CacheExclusive& operator=(const CacheExclusive&) = delete;
    ~CacheExclusive();

    [[nodiscard]] CacheId id() const { return id_; }
    // The folder when the hold was taken.
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    void release();

private:
    friend class SharedStorageLayout;
    CacheExclusive(std::shared_ptr<SharedStorageLayout> owner, CacheId id,
                   std::filesystem::path folder)
        : owner_(std::move(owner)), id_(id), folder_(std::move(folder)) {}

    std::shared_ptr<SharedStorageLayout> owner_;
    CacheId id_;
    std::filesystem::path folder_;
};

// A copy of the shared layout and the generation it had.
struct StorageLayoutSnapshot {
    StorageLayout layout;
    std::uint64_t generation = 0;
};

// The one storage layout of the program, read by every thread and replaced
// only by a change planned from the newest generation.
class SharedStorageLayout : public std::enable_shared_from_this<SharedStorageLayout> {
    struct Private {};

public:
    class ReadGuard {
    public:
        [[nodiscard]] const StorageLayout& layout() const { return owner_->layout_; }
        [[nodiscard]] std::uint64_t generation() const { return owner_->generation_; }

    private:
        friend class SharedStorageLayout;
        explicit ReadGuard(const SharedStorageLayout& owner) : owner_(&owner), lock_(owner.mutex_) {}
        const SharedStorageLayout* owner_;
        std::shared_lock<std::shared_mutex> lock_;
    };

    class WriteGuard {
    public:
        [[nodiscard]] const StorageLayout& layout() const { return owner_->layout_; }
        [[nodiscard]] std::uint64_t generation() const { return owner_->generation_; }
        // Replaces the layout when `expected_generation` is the current one
        // and the generation can still go up by one.
        std::expected<void, LayoutGenerationError> install(std::uint64_t expected_generation,
                                                           StorageLayout layout);

    private:
        friend class SharedStorageLayout;
        explicit WriteGuard(SharedStorageLayout& owner) : owner_(&owner), lock_(owner.mutex_) {}
        SharedStorageLayout* owner_;
        std::unique_lock<std::shared_mutex> lock_;
    };

    // Generation 0.
    [[nodiscard]] static std::shared_ptr<SharedStorageLayout> create(StorageLayout layout,
                                                                     std::uint64_t generation = 0);
    SharedStorageLayout(Private, StorageLayout layout, std::uint64_t generation)
        : layout_(std::move(layout)), generation_(generation) {}

    [[nodiscard]] ReadGuard read() const { return ReadGuard(*this); }
    [[nodiscard]] WriteGuard write() { return WriteGuard(*this); }

    // The cache's folder, copied under the read lock.
    [[nodiscard]] std::optional<std::filesystem::path> cache_dir(CacheId id) const;
    [[nodiscard]] StorageLayoutSnapshot snapshot() const;
    // `write().install(...)`.
    std::expected<void, LayoutGenerationError> install(std::uint64_t expected_generation,
                                                       StorageLayout layout);

    // Waits while the cache is held exclusively (or an exclusive hold is
    // waiting), then gives its current folder under a shared hold; nullopt
    // for a memory cache.
    [[nodiscard]] std::optional<CacheLease> lease(CacheId id);
    // Waits until no lease of the cache is out and no other exclusive hold,
    // keeping new leases out meanwhile; nullopt for a memory cache.
    [[nodiscard]] std::optional<CacheExclusive> exclusive(CacheId id);

    [[nodiscard]] CacheGateState gate_state(CacheId id) const;

private:
    friend class CacheLease;
    friend class CacheExclusive;

    struct Gate {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::size_t holders = 0;
        std::size_t waiting_leases = 0;
        std::size_t waiting_exclusive = 0;
        bool exclusive = false;
    };

    void release_shared(CacheId id);
    void release_exclusive(CacheId id);

    mutable std::shared_mutex mutex_;
    StorageLayout layout_;
    std::uint64_t generation_ = 0;
    std::array<Gate, CacheId::kCount> gates_;
};

}  // namespace tarvine::storage
