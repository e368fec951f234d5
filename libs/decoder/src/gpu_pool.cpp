#include "tarvine/decoder/gpu_pool.hpp"

#include <atomic>

#include "log.hpp"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
}

namespace tarvine::decoder::ffmpeg_vaapi {

const DecodeDevice* decode_device() {
    static const DecodeDevice* device = []() -> const DecodeDevice* {
        AVBufferRef* ref = nullptr;
        const int rc = av_hwdevice_ctx_create(&ref, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
        if (rc < 0) {
            char buf[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(rc, buf, sizeof buf);
            log::vaapi().warn("no VA-API decode device; FFmpeg will decode in software error={}", buf);
            return nullptr;
        }
        // Kept for the life of the process.
        return new DecodeDevice{ref};
    }();
    return device;
}

}  // namespace tarvine::decoder::ffmpeg_vaapi

namespace tarvine::decoder::ffmpeg_gpu {

std::uint64_t next_id() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

// The owner a pooled frame carries: the surface its payload points at, and
// the pool reference that hands the slot back when the frame goes.
struct Nv12FramePool::Frame {
    SharedDmaBufSurface surface;
    std::shared_ptr<Nv12FramePool> pool;
    std::size_t slot = 0;
};

Nv12FramePool::Nv12FramePool(std::shared_ptr<PoolBackend> backend, std::uint32_t width, std::uint32_t height)
    : backend_(std::move(backend)), width_(width), height_(height), fence_id_(next_id()) {}

std::expected<std::shared_ptr<Nv12FramePool>, core::MediaError> Nv12FramePool::create(
    std::shared_ptr<PoolBackend> backend, std::uint32_t width, std::uint32_t height) {
    if (!backend) {
        return std::unexpected(core::MediaError{core::MediaError::Kind::Unsupported, "no fence-capable device"});
    }
    return std::make_shared<Nv12FramePool>(std::move(backend), width, height);
}

std::size_t Nv12FramePool::slot_count() const {
    const std::lock_guard g(lock_);
    return slots_.size();
}

std::size_t Nv12FramePool::slots_in_use() const {
    const std::lock_guard g(lock_);
    std::size_t n = 0;
    for (const Slot& s : slots_) n += s.in_use ? 1 : 0;
    return n;
}

std::expected<NativeSurface, core::MediaError> Nv12FramePool::acquire_and_copy(const void* source,
                                                                               std::uint32_t subresource) {
    std::size_t index = 0;
    PoolTexture texture;
    std::uint64_t id = 0;
    {
        const std::lock_guard g(lock_);
        index = slots_.size();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i].in_use) {
                index = i;
                break;
            }
        }
        if (index == slots_.size()) {
            if (slots_.size() >= kPoolSlots) {
                return std::unexpected(core::MediaError{core::MediaError::Kind::Decode,
                                                        "GPU frame pool exhausted (frames not being released?)"});
            }
            auto made = backend_->create_texture(width_, height_);
            if (!made) {
                return std::unexpected(std::move(made.error()));
            }
            slots_.push_back(Slot{std::move(*made), next_id(), false});
        }
        Slot& slot = slots_[index];
        slot.in_use = true;
        texture = slot.texture;
        id = slot.id;
    }
    const std::uint64_t value = ++fence_counter_;
    // After a failed copy the slot stays taken: its picture may be half
    // written, and the decoder gives up zero-copy output for good anyway.
    if (auto copied = backend_->copy_and_signal(texture, source, subresource, value); !copied) {
        return std::unexpected(std::move(copied.error()));
    }
    auto* frame = new Frame{texture.layout, shared_from_this(), index};
    frame->surface.texture_id = id;
    frame->surface.fence_fd = backend_->fence_fd();
    frame->surface.fence_id = fence_id_;
    frame->surface.fence_value = value;
    NativeSurface out;
    out.payload = &frame->surface;
    out.owner = SurfaceOwner(frame, [](void* p) {
        auto* f = static_cast<Frame*>(p);
        f->pool->release_slot(f->slot);
        delete f;
    });
    out.kind = NativeSurfaceKind::DmaBuf;
    return out;
}

void Nv12FramePool::release_slot(std::size_t index) {
    const std::lock_guard g(lock_);
    if (index < slots_.size()) {
        slots_[index].in_use = false;
    }
}

}  // namespace tarvine::decoder::ffmpeg_gpu
