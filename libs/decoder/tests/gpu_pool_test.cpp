#include "tarvine/decoder/gpu_pool.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace gpu = tarvine::decoder::ffmpeg_gpu;
using tarvine::core::MediaError;
using tarvine::decoder::NativeSurface;
using tarvine::decoder::SharedDmaBufSurface;

// Pictures are counters; copies are recorded with their fence values.
class FakeBackend final : public gpu::PoolBackend {
public:
    std::expected<gpu::PoolTexture, MediaError> create_texture(std::uint32_t w, std::uint32_t h) override {
        ++created;
        gpu::PoolTexture t;
        t.layout.fd = 100 + created;
        t.layout.pitches[0] = w;
        t.layout.offsets[1] = std::uint64_t{w} * h;
        t.handle = std::make_shared<int>(created);
        return t;
    }
    std::expected<void, MediaError> copy_and_signal(const gpu::PoolTexture& t, const void*, std::uint32_t,
                                                    std::uint64_t value) override {
        signalled.push_back({t.layout.fd, value});
        return {};
    }
    int fence_fd() const override { return 7; }

    int created = 0;
    std::vector<std::pair<int, std::uint64_t>> signalled;
};

const SharedDmaBufSurface& payload(const NativeSurface& s) { return *static_cast<const SharedDmaBufSurface*>(s.payload); }

TEST(Nv12FramePool, SixteenLiveFramesExhaustItAndAReleasedOneIsReused) {
    auto backend = std::make_shared<FakeBackend>();
    auto pool = gpu::Nv12FramePool::create(backend, 64, 48);
    ASSERT_TRUE(pool.has_value());
    EXPECT_EQ((*pool)->fence_id(), 1U) << "the first id of the process";
    std::vector<NativeSurface> live;
    for (int i = 0; i < 16; ++i) {
        auto f = (*pool)->acquire_and_copy(nullptr, 0);
        ASSERT_TRUE(f.has_value()) << i;
        live.push_back(std::move(*f));
    }
    auto seventeenth = (*pool)->acquire_and_copy(nullptr, 0);
    ASSERT_FALSE(seventeenth.has_value());
    EXPECT_EQ(seventeenth.error(),
              (MediaError{MediaError::Kind::Decode, "GPU frame pool exhausted (frames not being released?)"}));
    EXPECT_EQ(backend->created, 16);

    const std::uint64_t freed_id = payload(live[3]).texture_id;
    live.erase(live.begin() + 3);
    EXPECT_EQ((*pool)->slots_in_use(), 15U);
    auto reused = (*pool)->acquire_and_copy(nullptr, 0);
    ASSERT_TRUE(reused.has_value());
    EXPECT_EQ(payload(*reused).texture_id, freed_id);
    EXPECT_EQ(payload(*reused).fence_value, 17U) << "the fence only grows";
    EXPECT_EQ(payload(*reused).fence_id, 1U);
    EXPECT_EQ(payload(*reused).fence_fd, 7);
    EXPECT_EQ(backend->created, 16) << "no new picture for a free slot";
}

TEST(Nv12FramePool, FramesOutliveThePoolAndTwoPoolsNeverShareIds) {
    auto backend = std::make_shared<FakeBackend>();
    auto a = gpu::Nv12FramePool::create(backend, 64, 48);
    auto b = gpu::Nv12FramePool::create(backend, 64, 48);
    ASSERT_TRUE(a && b);
    EXPECT_NE((*a)->fence_id(), (*b)->fence_id());
    auto fa = (*a)->acquire_and_copy(nullptr, 0);
    auto fb = (*b)->acquire_and_copy(nullptr, 0);
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(payload(*fa).texture_id, payload(*fb).texture_id);
    std::weak_ptr<gpu::Nv12FramePool> weak = *a;
    a->reset();
    EXPECT_FALSE(weak.expired()) << "a live frame holds its pool";
    *fa = NativeSurface{};
    EXPECT_TRUE(weak.expired());
}

}  // namespace
