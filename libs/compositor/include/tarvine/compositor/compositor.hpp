#pragma once

// The GPU compositor: one Vulkan device and the layer pipelines, owned by
// one renderer and used from its thread only.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "tarvine/compositor/error.hpp"
#include "tarvine/compositor/layer.hpp"

namespace tarvine::compositor {

// Where a finished frame is read back to: prepare() hands out a buffer of at
// least width * height * 4 bytes.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual std::span<std::uint8_t> prepare(std::uint32_t width, std::uint32_t height) = 0;
};

class Compositor {
public:
    // Opens the device (a GPU first, then any device, such as a software
    // rasteriser) and builds the pipelines.
    [[nodiscard]] static std::expected<Compositor, CompositorError> create();

    Compositor(Compositor&&) noexcept;
    Compositor& operator=(Compositor&&) noexcept;
    ~Compositor();

    // Clears the canvas, applies the items in order and reads the canvas back
    // into the target. Synchronous: returns once the rows are copied.
    std::expected<void, CompositorError> render_frame(const CanvasSpec& canvas,
                                                      std::span<const CompositorItem> items,
                                                      FrameTarget& target);

    // The largest 2-D texture side the device takes.
    [[nodiscard]] std::uint32_t max_texture_size() const;
    // How many glyph atlases have been packed and uploaded so far; an
    // unchanged glyph run reuses its atlas from frame to frame.
    [[nodiscard]] std::uint64_t glyph_atlas_builds() const;
    // The name of the device in use.
    [[nodiscard]] const char* device_name() const;

    struct State;

private:
    explicit Compositor(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tarvine::compositor
