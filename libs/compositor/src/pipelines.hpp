#pragma once

#include <array>
#include <expected>

#include "vk_device.hpp"

namespace tarvine::compositor::vk {

// Pipeline kinds, in creation order.
enum PipelineKind : int { kYuv = 0, kYuvFx, kRgba, kRgbaFx, kSolid, kSdf, kGlyphs, kPipelineCount };

// Full-screen passes over the canvas-size slots and the canvas.
enum FxKind : int {
    kBlit = 0, kBlitReplace, kCrossfade, kWipe, kCanvasGrade, kLut,
    kBlurH, kBlurV, kVignette, kPixelate, kColorOverlay, kDuotone, kBlendComposite, kAccumulate,
    kSilhouette, kOffsetBlit, kAdditiveBlit, kHarden, kFxCount
};
// Their descriptor layouts: blit (image, sampler), transition (two images,
// sampler, uniforms), effect (image, sampler, uniforms), LUT (image, sampler,
// 3-D image, sampler, uniforms).
enum FxLayout : int { kBlitLayout = 0, kTransitionLayout, kEffectLayout, kLutLayout, kFxLayoutCount };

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

    // Every pass begins and ends with its target in COLOR_ATTACHMENT_OPTIMAL;
    // the frame moves images between layouts with its own barriers.
    VkRenderPass clear_pass = VK_NULL_HANDLE;
    VkRenderPass load_pass = VK_NULL_HANDLE;
    // The same two over the RGBA16F motion-blur accumulator.
    VkRenderPass accum_clear_pass = VK_NULL_HANDLE;
    VkRenderPass accum_load_pass = VK_NULL_HANDLE;
    std::array<VkDescriptorSetLayout, kFxLayoutCount> fx_set_layouts{};
    std::array<VkPipelineLayout, kFxLayoutCount> fx_layouts{};
    std::array<VkPipeline, kFxCount> fx{};
    std::array<VkShaderModule, 2 * kFxCount> fx_modules{};
    [[nodiscard]] static FxLayout layout_of(int kind) {
        switch (kind) {
            case kBlit:
            case kBlitReplace:
            case kAdditiveBlit: return kBlitLayout;
            case kCrossfade:
            case kWipe:
            case kBlendComposite:
            case kHarden: return kTransitionLayout;
            case kLut: return kLutLayout;
            default: return kEffectLayout;
        }
    }

    void destroy(const Device& dev);
};

[[nodiscard]] std::expected<Pipelines, CompositorError> create_pipelines(const Device& dev);

}  // namespace tarvine::compositor::vk
