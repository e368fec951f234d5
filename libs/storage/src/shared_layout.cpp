#include "tarvine/storage/shared_layout.hpp"

#include <limits>

namespace tarvine::storage {

CacheLease::CacheLease(CacheLease&& other) noexcept
    : owner_(std::move(other.owner_)), id_(other.id_), folder_(std::move(other.folder_)) {}

CacheLease& CacheLease::operator=(CacheLease&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::move(other.owner_);
        id_ = other.id_;
        folder_ = std::move(other.folder_);
    }
    return *this;
}

CacheLease::~CacheLease() { release(); }

void CacheLease::release() {
    if (owner_) {
        owner_->release_shared(id_);
        owner_.reset();
    }
}

CacheExclusive::CacheExclusive(CacheExclusive&& other) noexcept
    : owner_(std::move(other.owner_)), id_(other.id_), folder_(std::move(other.folder_)) {}

CacheExclusive& CacheExclusive::operator=(CacheExclusive&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::move(other.owner_);
        id_ = other.id_;
        folder_ = std::move(other.folder_);
    }
    return *this;
}

CacheExclusive::~CacheExclusive() { release(); }

void CacheExclusive::release() {
    if (owner_) {
        owner_->release_exclusive(id_);
        owner_.reset();
    }
}

std::expected<void, LayoutGenerationError> SharedStorageLayout::WriteGuard::install(
    std::uint64_t expected_generation, StorageLayout layout) {
    const std::uint64_t current = owner_->generation_;
    if (expected_generation != current) {
        return std::unexpected(
            LayoutGenerationError{LayoutGenerationError::Stale{expected_generation, current}});
    }
    if (current == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(LayoutGenerationError{LayoutGenerationError::CannotAdvance{}});
    }
    owner_->layout_ = std::move(layout);
    owner_->generation_ = current + 1;
    return {};
}

std::shared_ptr<SharedStorageLayout> SharedStorageLayout::create(StorageLayout layout,
                                                                 std::uint64_t generation) {
    return std::make_shared<SharedStorageLayout>(Private{}, std::move(layout), generation);
}

std::optional<std::filesystem::path> SharedStorageLayout::cache_dir(CacheId id) const {
    return read().layout().cache_dir(id);
}

StorageLayoutSnapshot SharedStorageLayout::snapshot() const {
    const ReadGuard guard = read();
    return {guard.layout(), guard.generation()};
}

std::expected<void, LayoutGenerationError> SharedStorageLayout::install(
    std::uint64_t expected_generation, StorageLayout layout) {
    return write().install(expected_generation, std::move(layout));
}

std::optional<CacheLease> SharedStorageLayout::lease(CacheId id) {
    if (!id.on_disk()) return std::nullopt;
    Gate& gate = gates_[id.index()];
    {
        std::unique_lock lock(gate.mutex);
        // A waiting exclusive hold goes first, so a steady stream of
        // writers cannot keep a relocation out for ever.
        ++gate.waiting_leases;
        gate.changed.wait(lock, [&] { return !gate.exclusive && gate.waiting_exclusive == 0; });
        --gate.waiting_leases;
        ++gate.holders;
    }
    // Read after the hold is taken: a relocation that finished while this
    // lease waited has installed its new folder by now.
    auto folder = cache_dir(id);
    return CacheLease(shared_from_this(), id, std::move(*folder));
}

std::optional<CacheExclusive> SharedStorageLayout::exclusive(CacheId id) {
    if (!id.on_disk()) return std::nullopt;
    Gate& gate = gates_[id.index()];
    {
        std::unique_lock lock(gate.mutex);
        ++gate.waiting_exclusive;
        gate.changed.wait(lock, [&] { return !gate.exclusive && gate.holders == 0; });
        --gate.waiting_exclusive;
        gate.exclusive = true;
    }
    auto folder = cache_dir(id);
    return CacheExclusive(shared_from_this(), id, std::move(*folder));
}

CacheGateState SharedStorageLayout::gate_state(CacheId id) const {
    const Gate& gate = gates_[id.index()];
    std::lock_guard lock(gate.mutex);
    return {gate.holders, gate.waiting_leases, gate.waiting_exclusive, gate.exclusive};
}

void SharedStorageLayout::release_shared(CacheId id) {
    Gate& gate = gates_[id.index()];
    std::lock_guard lock(gate.mutex);
    if (--gate.holders == 0) gate.changed.notify_all();
}

void SharedStorageLayout::release_exclusive(CacheId id) {
    Gate& gate = gates_[id.index()];
    std::lock_guard lock(gate.mutex);
    gate.exclusive = false;
    gate.changed.notify_all();
}

}  // namespace tarvine::storage
