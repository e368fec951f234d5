#include "tarvine/storage/shared_layout.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace tarvine::storage {
namespace {

namespace fs = std::filesystem;

StorageLayout layout_at(const fs::path& root) {
    auto layout = StorageLayout::create(root);
    EXPECT_TRUE(layout);
    return *layout;
}

TEST(SharedStorageLayout, GenerationGuardsEveryChange) {
    auto shared = SharedStorageLayout::create(layout_at("/srv/Media"));
    EXPECT_EQ(shared->snapshot().generation, 0u);

    for (int i = 0; i < 4; ++i) {
        const auto snap = shared->snapshot();
        ASSERT_TRUE(shared->install(snap.generation, layout_at("/srv/Media" + std::to_string(i))));
    }
    EXPECT_EQ(shared->read().generation(), 4u);

    auto stale = shared->install(3, layout_at("/elsewhere"));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error(), (LayoutGenerationError{LayoutGenerationError::Stale{3, 4}}));
    EXPECT_EQ(shared->cache_dir(CacheId::Luts), fs::path("/srv/Media3/luts"));

    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    auto full = SharedStorageLayout::create(layout_at("/srv/Media"), kMax);
    auto refused = full->write().install(kMax, layout_at("/elsewhere"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "storage layout generation cannot advance");
    EXPECT_EQ(full->snapshot().layout.root(), fs::path("/srv/Media"));
    EXPECT_EQ(full->snapshot().generation, kMax);
}

void wait_until(const std::function<bool()>& done) {
    while (!done()) std::this_thread::yield();
}

TEST(CacheGate, ALeaseDelaysExclusiveUntilReleased) {
    auto shared = SharedStorageLayout::create(layout_at("/srv/Media"));
    auto lease = shared->lease(CacheId::Proxies);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->folder(), fs::path("/srv/Media/proxies"));

    std::atomic<bool> released{false};
    std::atomic<bool> saw_release{false};
    std::jthread mover([&] {
        auto ex = shared->exclusive(CacheId::Proxies);
        saw_release = released.load();
    });
    wait_until([&] { return shared->gate_state(CacheId::Proxies).waiting_exclusive == 1; });
    // Another cache is not held up.
    EXPECT_TRUE(shared->exclusive(CacheId::Analysis));
    released = true;
    lease->release();
    mover.join();
    EXPECT_TRUE(saw_release);
}

TEST(CacheGate, ExclusiveKeepsNewLeasesWaitingAndTheyGetTheNewFolder) {
    auto shared = SharedStorageLayout::create(layout_at("/srv/Media"));
    auto ex = shared->exclusive(CacheId::Download);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->folder(), fs::path("/srv/Media/download-cache"));

    fs::path leased;
    std::jthread writer([&] {
        auto lease = shared->lease(CacheId::Download);
        leased = lease->folder();
    });
    wait_until([&] {
        const auto state = shared->gate_state(CacheId::Download);
        return state.waiting_leases == 1 || state.holders == 1;
    });
    // The writer is blocked for as long as the exclusive hold is out.
    EXPECT_EQ(shared->gate_state(CacheId::Download).holders, 0u);

    auto snap = shared->snapshot();
    StorageLayout moved = snap.layout;
    ASSERT_TRUE(moved.set_override(CacheId::Download, "/big/downloads"));
    ASSERT_TRUE(shared->install(snap.generation, moved));
    EXPECT_EQ(shared->gate_state(CacheId::Download).holders, 0u);
    ex->release();
    writer.join();
    EXPECT_EQ(leased, fs::path("/big/downloads"));
}

TEST(CacheGate, MemoryCachesHaveNoGate) {
    auto shared = SharedStorageLayout::create(layout_at("/srv/Media"));
    EXPECT_FALSE(shared->lease(CacheId::PreviewFrames));
    EXPECT_FALSE(shared->exclusive(CacheId::TimelineWaveforms));
}

}  // namespace
}  // namespace tarvine::storage
