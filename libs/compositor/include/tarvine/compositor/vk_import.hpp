#pragma once

// Zero-copy import of decoded NV12 pictures: the DMA-BUF picture and the
// pool's fence of a GPU frame opened in the compositor's device, with caches
// so that a pool picture used again is not opened again. The device side is
// reached through `ImportBackend`.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "tarvine/compositor/error.hpp"
#include "tarvine/decoder/frame.hpp"

namespace tarvine::compositor::vk_import {

// An opened picture and its two plane views (luma "tarvine.zerocopy.nv12.y",
// chroma "tarvine.zerocopy.nv12.uv"); the views keep the picture alive.
struct PlaneViews {
    std::shared_ptr<void> luma;
    std::shared_ptr<void> chroma;
};

// What the importer needs of the device.
class ImportBackend {
public:
    virtual ~ImportBackend() = default;
    [[nodiscard]] virtual std::expected<std::shared_ptr<void>, CompositorError> open_fence(
        const decoder::SharedDmaBufSurface& surface) = 0;
    [[nodiscard]] virtual std::uint64_t completed_value(const std::shared_ptr<void>& fence) = 0;
    // Returns once the fence has reached `value`.
    [[nodiscard]] virtual std::expected<void, CompositorError> wait(const std::shared_ptr<void>& fence,
                                                                    std::uint64_t value) = 0;
    [[nodiscard]] virtual std::expected<PlaneViews, CompositorError> open_texture(
        const decoder::SharedDmaBufSurface& surface, std::uint32_t width, std::uint32_t height) = 0;
};

inline constexpr std::size_t kFenceCacheLimit = 8;
inline constexpr std::size_t kTextureCacheLimit = 32;

class Nv12Importer {
public:
    explicit Nv12Importer(std::shared_ptr<ImportBackend> backend) : backend_(std::move(backend)) {}

    // The frame's two plane views once the decoder's copy is complete.
    // Caches are emptied whole: the fences when a ninth must be opened, the
    // textures after an import that brings them above 32.
    [[nodiscard]] std::expected<PlaneViews, CompositorError> import_nv12(const void* payload, std::uint32_t width,
                                                                       std::uint32_t height);

    [[nodiscard]] std::size_t fence_count() const;
    [[nodiscard]] std::size_t texture_count() const;

private:
    std::shared_ptr<ImportBackend> backend_;
    mutable std::mutex fences_lock_;    // "fence cache lock"
    mutable std::mutex textures_lock_;  // "texture cache lock"
    std::unordered_map<std::uint64_t, std::shared_ptr<void>> fences_;
    std::unordered_map<std::uint64_t, PlaneViews> textures_;
};

// An importer when the device can import DMA-BUF pictures through `backend`;
// none without one. This build has no Vulkan import backend (the VA-API path
// is not compiled), so every compositor, lavapipe's included, answers none.
[[nodiscard]] std::unique_ptr<Nv12Importer> new_importer(std::shared_ptr<ImportBackend> backend);

}  // namespace tarvine::compositor::vk_import
