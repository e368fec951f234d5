#pragma once

#include <array>
#include <expected>

#include "vk_device.hpp"

namespace tarvine::compositor::vk {

// Pipeline kinds, in creation order.
enum PipelineKind : int { kYuv = 0, kYuvFx, kRgba, kRgbaFx, kSolid, kSdf, kGlyphs, kPipelineCount };

struct Pipelines {
    VkRenderPass canvas_pass = VK_NULL_HANDLE;  // clears the canvas, ends ready for readback
    VkSampler sampler = VK_NULL_HANDLE;
    std::array<VkDescriptorSetLayout, kPipelineCount> set_layouts{};
    std::array<VkPipelineLayout, kPipelineCount> layouts{};
    // [kind][variant]: variant = graded (1) or not (0), plus 2 for the
    // I420 form of the two YUV kinds; switches compiled in, not branched on.
    std::array<std::array<VkPipeline, 4>, kPipelineCount> pipelines{};

    [[nodiscard]] VkPipeline get(int kind, bool graded, bool i420) const {
        return pipelines[static_cast<std::size_t>(kind)][(graded ? 1U : 0U) + (i420 ? 2U : 0U)];
    }
    std::array<VkShaderModule, 2 * kPipelineCount> modules{};

    void destroy(const Device& dev);
};

[[nodiscard]] std::expected<Pipelines, CompositorError> create_pipelines(const Device& dev);

}  // namespace tarvine::compositor::vk
