#pragma once

// Zero-copy decode output: the process-wide VA-API decode device and, per
// decoder, a pool of shareable NV12 pictures with one fence. The pool drives
// the GPU through `PoolBackend`, so its slot rules run without a GPU.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <vector>

#include "tarvine/core/errors.hpp"
#include "tarvine/decoder/frame.hpp"

namespace tarvine::decoder::ffmpeg_vaapi {

// The device FFmpeg decodes on (an AVBufferRef to a VA-API device context).
struct DecodeDevice {
    void* hw_device = nullptr;
};

// Created on first use; absent, with one warning ("no VA-API decode device;
// FFmpeg will decode in software"), when the machine has none. Never retried.
[[nodiscard]] const DecodeDevice* decode_device();

}  // namespace tarvine::decoder::ffmpeg_vaapi

namespace tarvine::decoder::ffmpeg_gpu {

// Ids of pool pictures and fences: one process-wide counter from 1.
[[nodiscard]] std::uint64_t next_id();

// One shareable NV12 picture as the backend made it.
struct PoolTexture {
    SharedDmaBufSurface layout;  // fd, format, planes; ids are the pool's
    std::shared_ptr<void> handle;  // keeps the picture alive
};

// What a pool needs of the GPU.
class PoolBackend {
public:
    virtual ~PoolBackend() = default;
    [[nodiscard]] virtual std::expected<PoolTexture, core::MediaError> create_texture(std::uint32_t width,
                                                                                      std::uint32_t height) = 0;
    // Copies the decoder's picture into `target` and signals the fence with `value`.
    [[nodiscard]] virtual std::expected<void, core::MediaError> copy_and_signal(const PoolTexture& target,
                                                                                const void* source,
                                                                                std::uint32_t subresource,
                                                                                std::uint64_t value) = 0;
    // The sync file of the pool's fence (-1: every copy is complete on return).
    [[nodiscard]] virtual int fence_fd() const = 0;
};

inline constexpr std::size_t kPoolSlots = 16;

// At most 16 pictures of one coded size, handed out as DmaBuf frames; a
// frame's last reference returns its picture.
class Nv12FramePool : public std::enable_shared_from_this<Nv12FramePool> {
public:
    [[nodiscard]] static std::expected<std::shared_ptr<Nv12FramePool>, core::MediaError> create(
        std::shared_ptr<PoolBackend> backend, std::uint32_t width, std::uint32_t height);

    // A free picture (a new one while fewer than 16 exist) holding a copy of
    // the source; Decode "GPU frame pool exhausted (frames not being
    // released?)" when all 16 are alive.
    [[nodiscard]] std::expected<NativeSurface, core::MediaError> acquire_and_copy(const void* source,
                                                                                 std::uint32_t subresource);

    [[nodiscard]] std::uint32_t width() const { return width_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }
    [[nodiscard]] std::uint64_t fence_id() const { return fence_id_; }
    [[nodiscard]] std::size_t slot_count() const;
    [[nodiscard]] std::size_t slots_in_use() const;

    Nv12FramePool(std::shared_ptr<PoolBackend> backend, std::uint32_t width, std::uint32_t height);

private:
    struct Slot {
        PoolTexture texture;
        std::uint64_t id = 0;
        bool in_use = false;
    };
    struct Frame;
    void release_slot(std::size_t index);

    std::shared_ptr<PoolBackend> backend_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint64_t fence_id_ = 0;
    std::uint64_t fence_counter_ = 0;
    mutable std::mutex lock_;  // "pool lock"
    std::vector<Slot> slots_;
};

}  // namespace tarvine::decoder::ffmpeg_gpu
