#include "tarvine/compositor/vk_import.hpp"

namespace tarvine::compositor::vk_import {

std::expected<PlaneViews, CompositorError> Nv12Importer::import_nv12(const void* payload, std::uint32_t width,
                                                                     std::uint32_t height) {
    if (payload == nullptr) {
        return std::unexpected(CompositorError::malformed("DMA-BUF surface payload is null"));
    }
    const auto& surface = *static_cast<const decoder::SharedDmaBufSurface*>(payload);
    std::shared_ptr<void> fence;
    {
        const std::lock_guard g(fences_lock_);
        if (auto it = fences_.find(surface.fence_id); it != fences_.end()) {
            fence = it->second;
        } else {
            // A ninth fence empties the cache first; older pools reopen theirs.
            if (fences_.size() >= kFenceCacheLimit) {
                fences_.clear();
            }
            auto opened = backend_->open_fence(surface);
            if (!opened) {
                return std::unexpected(std::move(opened.error()));
            }
            fence = fences_.emplace(surface.fence_id, std::move(*opened)).first->second;
        }
    }
    // The wait holds no lock: it blocks until the decoder's copy is done.
    if (backend_->completed_value(fence) < surface.fence_value) {
        if (auto waited = backend_->wait(fence, surface.fence_value); !waited) {
            return std::unexpected(std::move(waited.error()));
        }
    }
    const std::lock_guard g(textures_lock_);
    auto it = textures_.find(surface.texture_id);
    if (it == textures_.end()) {
        auto opened = backend_->open_texture(surface, width, height);
        if (!opened) {
            return std::unexpected(std::move(opened.error()));
        }
        it = textures_.emplace(surface.texture_id, std::move(*opened)).first;
    }
    PlaneViews views = it->second;
    if (textures_.size() > kTextureCacheLimit) {
        textures_.clear();
    }
    return views;
}

std::size_t Nv12Importer::fence_count() const {
    const std::lock_guard g(fences_lock_);
    return fences_.size();
}

std::size_t Nv12Importer::texture_count() const {
    const std::lock_guard g(textures_lock_);
    return textures_.size();
}

std::unique_ptr<Nv12Importer> new_importer(std::shared_ptr<ImportBackend> backend) {
    if (!backend) {
        return nullptr;
    }
    return std::make_unique<Nv12Importer>(std::move(backend));
}

}  // namespace tarvine::compositor::vk_import
