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
    std::array<VkPipeline, kPipelineCount> pipelines{};
    std::array<VkShaderModule, 2 * kPipelineCount> modules{};

    void destroy(const Device& dev);
};

[[nodiscard]] std::expected<Pipelines, CompositorError> create_pipelines(const Device& dev);

}  // namespace tarvine::compositor::vk
