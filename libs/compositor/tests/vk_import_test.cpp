#include "tarvine/compositor/vk_import.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace vk_import = tarvine::compositor::vk_import;
using tarvine::compositor::CompositorError;
using tarvine::decoder::SharedDmaBufSurface;

// Fences are counters the test advances; every open and wait is recorded.
class FakeDevice final : public vk_import::ImportBackend {
public:
    std::expected<std::shared_ptr<void>, CompositorError> open_fence(const SharedDmaBufSurface& s) override {
        fence_opens.push_back(s.fence_id);
        return std::make_shared<std::uint64_t>(completed);
    }
    std::uint64_t completed_value(const std::shared_ptr<void>& f) override {
        return *static_cast<std::uint64_t*>(f.get());
    }
    std::expected<void, CompositorError> wait(const std::shared_ptr<void>& f, std::uint64_t value) override {
        waits.push_back(value);
        *static_cast<std::uint64_t*>(f.get()) = value;
        return {};
    }
    std::expected<vk_import::PlaneViews, CompositorError> open_texture(const SharedDmaBufSurface& s, std::uint32_t,
                                                                       std::uint32_t) override {
        if (s.fd < 0) return std::unexpected(CompositorError::unsupported("opening DMA-BUF picture failed: bad fd"));
        texture_opens.push_back(s.texture_id);
        auto image = std::make_shared<std::uint64_t>(s.texture_id);
        return vk_import::PlaneViews{image, image};
    }

    std::uint64_t completed = 0;
    std::vector<std::uint64_t> fence_opens;
    std::vector<std::uint64_t> texture_opens;
    std::vector<std::uint64_t> waits;
};

SharedDmaBufSurface surface(std::uint64_t texture, std::uint64_t fence, std::uint64_t value) {
    SharedDmaBufSurface s;
    s.fd = 3;
    s.texture_id = texture;
    s.fence_id = fence;
    s.fence_value = value;
    return s;
}

TEST(Nv12Importer, ReusedPicturesAndFencesOpenOnceAndWaitOnlyWhenBehind) {
    auto device = std::make_shared<FakeDevice>();
    auto importer = vk_import::new_importer(device);
    ASSERT_NE(importer, nullptr);
    for (std::uint64_t frame = 1; frame <= 40; ++frame) {
        const SharedDmaBufSurface s = surface(100 + frame % 16, 1, frame);
        auto views = importer->import_nv12(&s, 64, 48);
        ASSERT_TRUE(views.has_value()) << frame;
    }
    EXPECT_EQ(device->fence_opens.size(), 1U);
    EXPECT_EQ(device->texture_opens.size(), 16U) << "each pool picture once";
    EXPECT_EQ(device->waits.size(), 40U);
    // A fence already past the value is not waited on.
    const SharedDmaBufSurface done = surface(101, 1, 5);
    ASSERT_TRUE(importer->import_nv12(&done, 64, 48).has_value());
    EXPECT_EQ(device->waits.size(), 40U);

    EXPECT_EQ(importer->import_nv12(nullptr, 64, 48).error(),
              CompositorError::malformed("DMA-BUF surface payload is null"));
}

TEST(Nv12Importer, NinthFenceAndThirtyThirdTextureEmptyTheirCaches) {
    auto device = std::make_shared<FakeDevice>();
    vk_import::Nv12Importer importer(device);
    for (std::uint64_t f = 1; f <= 8; ++f) {
        const SharedDmaBufSurface s = surface(f, 1000 + f, 0);
        ASSERT_TRUE(importer.import_nv12(&s, 16, 16).has_value());
    }
    EXPECT_EQ(importer.fence_count(), 8U);
    const SharedDmaBufSurface ninth = surface(9, 1009, 0);
    ASSERT_TRUE(importer.import_nv12(&ninth, 16, 16).has_value());
    EXPECT_EQ(importer.fence_count(), 1U);
    const SharedDmaBufSurface older = surface(1, 1001, 0);
    ASSERT_TRUE(importer.import_nv12(&older, 16, 16).has_value());
    EXPECT_EQ(device->fence_opens.back(), 1001U) << "an older pool reopens its fence";

    for (std::uint64_t t = 10; t <= 32; ++t) {
        const SharedDmaBufSurface s = surface(t, 1001, 0);
        ASSERT_TRUE(importer.import_nv12(&s, 16, 16).has_value());
    }
    EXPECT_EQ(importer.texture_count(), 32U);
    const SharedDmaBufSurface extra = surface(33, 1001, 0);
    auto views = importer.import_nv12(&extra, 16, 16);
    ASSERT_TRUE(views.has_value());
    EXPECT_EQ(importer.texture_count(), 0U);
    EXPECT_EQ(*static_cast<std::uint64_t*>(views->luma.get()), 33U) << "the frame just imported is still drawable";

    SharedDmaBufSurface bad = surface(50, 1001, 0);
    bad.fd = -1;
    ASSERT_FALSE(importer.import_nv12(&bad, 16, 16).has_value());
    EXPECT_EQ(importer.texture_count(), 0U) << "a failed open caches nothing";
}

TEST(Nv12Importer, NoBackendNoImporter) { EXPECT_EQ(vk_import::new_importer(nullptr), nullptr); }

}  // namespace
