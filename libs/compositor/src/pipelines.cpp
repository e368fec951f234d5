// The seven layer pipelines: their descriptor layouts, the shared sampler,
// the SPIR-V modules compiled from GLSL at build time, and the fixed state.

#include "pipelines.hpp"

#include <fmt/format.h>

#include <span>
#include <vector>

#include "tarvine/compositor/spirv/fx_blend_frag.h"
#include "tarvine/compositor/spirv/fx_blend_vert.h"
#include "tarvine/compositor/spirv/fx_blit_frag.h"
#include "tarvine/compositor/spirv/fx_blit_vert.h"
#include "tarvine/compositor/spirv/fx_canvas_grade_frag.h"
#include "tarvine/compositor/spirv/fx_canvas_grade_vert.h"
#include "tarvine/compositor/spirv/fx_effect_frag.h"
#include "tarvine/compositor/spirv/fx_effect_vert.h"
#include "tarvine/compositor/spirv/fx_lut_frag.h"
#include "tarvine/compositor/spirv/fx_lut_vert.h"
#include "tarvine/compositor/spirv/fx_transition_frag.h"
#include "tarvine/compositor/spirv/fx_transition_vert.h"
#include "tarvine/compositor/spirv/glyph_frag.h"
#include "tarvine/compositor/spirv/glyph_vert.h"
#include "tarvine/compositor/spirv/rgba_frag.h"
#include "tarvine/compositor/spirv/rgba_fx_frag.h"
#include "tarvine/compositor/spirv/rgba_fx_vert.h"
#include "tarvine/compositor/spirv/rgba_vert.h"
#include "tarvine/compositor/spirv/shape_frag.h"
#include "tarvine/compositor/spirv/shape_vert.h"
#include "tarvine/compositor/spirv/solid_frag.h"
#include "tarvine/compositor/spirv/solid_vert.h"
#include "tarvine/compositor/spirv/yuv_frag.h"
#include "tarvine/compositor/spirv/yuv_fx_frag.h"
#include "tarvine/compositor/spirv/yuv_fx_vert.h"
#include "tarvine/compositor/spirv/yuv_vert.h"

namespace tarvine::compositor::vk {
namespace {

enum class Blend { Straight, Premultiplied };

struct Spec {
    const char* label;
    const char* module_label;
    const char* set_label;
    std::span<const std::uint32_t> vert;
    std::span<const std::uint32_t> frag;
    Blend blend;
    std::vector<VkDescriptorType> bindings;
};

constexpr VkDescriptorType kImage = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
constexpr VkDescriptorType kSampler = VK_DESCRIPTOR_TYPE_SAMPLER;
constexpr VkDescriptorType kUniform = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;

std::vector<Spec> specs() {
    return {
        {"tarvine.yuv", "tarvine.yuv.spv", "tarvine.yuv.bgl", yuv_vert, yuv_frag, Blend::Straight,
         {kImage, kImage, kImage, kSampler, kUniform}},
        {"tarvine.yuv_fx", "tarvine.yuv_fx.spv", "tarvine.yuv_fx.bgl", yuv_fx_vert, yuv_fx_frag, Blend::Straight,
         {kImage, kImage, kImage, kSampler, kUniform, kUniform}},
        {"tarvine.rgba", "tarvine.rgba.spv", "tarvine.rgba.bgl", rgba_vert, rgba_frag, Blend::Premultiplied,
         {kImage, kSampler, kUniform}},
        {"tarvine.rgba_fx", "tarvine.rgba_fx.spv", "tarvine.rgba_fx.bgl", rgba_fx_vert, rgba_fx_frag,
         Blend::Premultiplied, {kImage, kSampler, kUniform, kUniform}},
        {"tarvine.solid", "tarvine.solid.spv", "tarvine.solid.bgl", solid_vert, solid_frag, Blend::Straight,
         {kUniform}},
        {"tarvine.sdf", "tarvine.shape.spv", "tarvine.sdf.bgl", shape_vert, shape_frag, Blend::Straight, {kUniform}},
        {"tarvine.glyphs", "tarvine.glyph.spv", "tarvine.glyphs.bgl", glyph_vert, glyph_frag, Blend::Premultiplied,
         {kImage, kSampler, kUniform}},
    };
}

CompositorError failed(const char* what, VkResult r) {
    return {CompositorError::DeviceRequest{fmt::format("{}: {}", what, result_name(r))}};
}

VkResult make_set_layout(const Device& dev, std::span<const VkDescriptorType> types, const char* label,
                         VkDescriptorSetLayout& out) {
    std::vector<VkDescriptorSetLayoutBinding> binds;
    for (std::uint32_t i = 0; i < types.size(); ++i) {
        VkDescriptorSetLayoutBinding b{};
        b.binding = i;
        b.descriptorType = types[i];
        b.descriptorCount = 1;
        b.stageFlags = types[i] == kUniform ? (VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT)
                                            : VK_SHADER_STAGE_FRAGMENT_BIT;
        binds.push_back(b);
    }
    VkDescriptorSetLayoutCreateInfo dl{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    dl.bindingCount = static_cast<std::uint32_t>(binds.size());
    dl.pBindings = binds.data();
    const VkResult r = vkCreateDescriptorSetLayout(dev.device, &dl, nullptr, &out);
    if (r == VK_SUCCESS) {
        dev.label(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<std::uint64_t>(out), label);
    }
    return r;
}

VkResult make_pass(const Device& dev, VkAttachmentLoadOp load, const char* label, VkRenderPass& out,
                   VkFormat format = VK_FORMAT_R8G8B8A8_UNORM) {
    VkAttachmentDescription att{};
    att.format = format;
    att.samples = VK_SAMPLE_COUNT_1_BIT;
    att.loadOp = load;
    att.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    att.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    att.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    att.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    att.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription sub{};
    sub.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    sub.colorAttachmentCount = 1;
    sub.pColorAttachments = &ref;
    VkRenderPassCreateInfo rpci{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    rpci.attachmentCount = 1;
    rpci.pAttachments = &att;
    rpci.subpassCount = 1;
    rpci.pSubpasses = &sub;
    const VkResult r = vkCreateRenderPass(dev.device, &rpci, nullptr, &out);
    if (r == VK_SUCCESS) {
        dev.label(VK_OBJECT_TYPE_RENDER_PASS, reinterpret_cast<std::uint64_t>(out), label);
    }
    return r;
}

struct FxSpec {
    const char* label;
    std::span<const std::uint32_t> vert;
    std::span<const std::uint32_t> frag;
    bool blend;     // premultiplied over; off: replace
    int kind = 0;   // the program's switch
    bool accumulate = false;  // adds onto the RGBA16F accumulator
    bool additive = false;    // colour added, alpha as over
};

std::array<FxSpec, kFxCount> fx_specs() {
    return {{
        {"tarvine.blit", fx_blit_vert, fx_blit_frag, true},
        {"tarvine.blit_replace", fx_blit_vert, fx_blit_frag, false},
        {"tarvine.crossfade", fx_transition_vert, fx_transition_frag, true, 0},
        {"tarvine.wipe", fx_transition_vert, fx_transition_frag, true, 1},
        {"tarvine.canvas_grade", fx_canvas_grade_vert, fx_canvas_grade_frag, true},
        {"tarvine.lut", fx_lut_vert, fx_lut_frag, true},
        {"tarvine.blur_h", fx_effect_vert, fx_effect_frag, true, 0},
        {"tarvine.blur_v", fx_effect_vert, fx_effect_frag, true, 1},
        {"tarvine.vignette", fx_effect_vert, fx_effect_frag, true, 2},
        {"tarvine.pixelate", fx_effect_vert, fx_effect_frag, true, 3},
        {"tarvine.color_overlay", fx_effect_vert, fx_effect_frag, true, 4},
        {"tarvine.duotone", fx_effect_vert, fx_effect_frag, true, 5},
        {"tarvine.blend_composite", fx_blend_vert, fx_blend_frag, false},
        {"tarvine.accumulate_blit", fx_effect_vert, fx_effect_frag, true, 6, true},
        {"tarvine.style_silhouette", fx_effect_vert, fx_effect_frag, true, 7},
        {"tarvine.offset_blit", fx_effect_vert, fx_effect_frag, true, 8},
        {"tarvine.additive_blit", fx_blit_vert, fx_blit_frag, true, 0, false, true},
        {"tarvine.style_harden", fx_blend_vert, fx_blend_frag, true, 1},
    }};
}

VkResult create_fx(const Device& dev, Pipelines& out) {
    VkDevice d = dev.device;
    if (VkResult r = make_pass(dev, VK_ATTACHMENT_LOAD_OP_CLEAR, "tarvine.pass.clear", out.clear_pass); r != VK_SUCCESS) {
        return r;
    }
    if (VkResult r = make_pass(dev, VK_ATTACHMENT_LOAD_OP_LOAD, "tarvine.pass.load", out.load_pass); r != VK_SUCCESS) {
        return r;
    }
    if (VkResult r = make_pass(dev, VK_ATTACHMENT_LOAD_OP_CLEAR, "tarvine.motion_blur.clear", out.accum_clear_pass,
                               VK_FORMAT_R16G16B16A16_SFLOAT);
        r != VK_SUCCESS) {
        return r;
    }
    if (VkResult r = make_pass(dev, VK_ATTACHMENT_LOAD_OP_LOAD, "tarvine.accumulate.pass", out.accum_load_pass,
                               VK_FORMAT_R16G16B16A16_SFLOAT);
        r != VK_SUCCESS) {
        return r;
    }
    const std::vector<VkDescriptorType> layouts[kFxLayoutCount] = {
        {kImage, kSampler},
        {kImage, kImage, kSampler, kUniform},
        {kImage, kSampler, kUniform},
        {kImage, kSampler, kImage, kSampler, kUniform},
    };
    const char* layout_labels[kFxLayoutCount] = {"tarvine.blit.bgl", "tarvine.transition.bgl", "tarvine.effect.bgl",
                                                 "tarvine.lut.bgl"};
    for (int l = 0; l < kFxLayoutCount; ++l) {
        if (VkResult r = make_set_layout(dev, layouts[l], layout_labels[l], out.fx_set_layouts[l]); r != VK_SUCCESS) {
            return r;
        }
        VkPipelineLayoutCreateInfo pl{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        pl.setLayoutCount = 1;
        pl.pSetLayouts = &out.fx_set_layouts[l];
        if (VkResult r = vkCreatePipelineLayout(d, &pl, nullptr, &out.fx_layouts[l]); r != VK_SUCCESS) {
            return r;
        }
    }
    const auto all = fx_specs();
    std::size_t module_count = 0;
    for (int k = 0; k < kFxCount; ++k) {
        const FxSpec& s = all[static_cast<std::size_t>(k)];
        VkShaderModule mods[2];
        const std::span<const std::uint32_t> code[2] = {s.vert, s.frag};
        for (int st = 0; st < 2; ++st) {
            VkShaderModuleCreateInfo smci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
            smci.codeSize = code[st].size_bytes();
            smci.pCode = code[st].data();
            if (VkResult r = vkCreateShaderModule(d, &smci, nullptr, &mods[st]); r != VK_SUCCESS) {
                return r;
            }
            out.fx_modules[module_count++] = mods[st];
        }
        const std::int32_t kind = s.kind;
        const VkSpecializationMapEntry entry{1, 0, sizeof(std::int32_t)};
        const VkSpecializationInfo spec{1, &entry, sizeof(kind), &kind};
        VkPipelineShaderStageCreateInfo stages[2]{};
        stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
                     mods[0], "main", nullptr};
        stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                     mods[1], "main", (k == kCrossfade || k == kWipe || (k >= kBlurH && k <= kDuotone) || k == kAccumulate ||
                      k == kSilhouette || k == kOffsetBlit || k == kHarden)
                         ? &spec
                         : nullptr};
        VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        ia.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        vp.viewportCount = 1;
        vp.scissorCount = 1;
        VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        rs.polygonMode = VK_POLYGON_MODE_FILL;
        rs.cullMode = VK_CULL_MODE_NONE;
        rs.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
        rs.lineWidth = 1.0F;
        VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineColorBlendAttachmentState cb{};
        cb.blendEnable = s.blend ? VK_TRUE : VK_FALSE;
        cb.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
        cb.dstColorBlendFactor =
            s.accumulate || s.additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        cb.colorBlendOp = VK_BLEND_OP_ADD;
        cb.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        cb.dstAlphaBlendFactor = s.accumulate ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        cb.alphaBlendOp = VK_BLEND_OP_ADD;
        cb.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                            VK_COLOR_COMPONENT_A_BIT;
        VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        blend.attachmentCount = 1;
        blend.pAttachments = &cb;
        const VkDynamicState dyn_states[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dyn{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
        dyn.dynamicStateCount = 2;
        dyn.pDynamicStates = dyn_states;
        VkGraphicsPipelineCreateInfo gp{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        gp.stageCount = 2;
        gp.pStages = stages;
        gp.pVertexInputState = &vi;
        gp.pInputAssemblyState = &ia;
        gp.pViewportState = &vp;
        gp.pRasterizationState = &rs;
        gp.pMultisampleState = &ms;
        gp.pColorBlendState = &blend;
        gp.pDynamicState = &dyn;
        gp.layout = out.fx_layouts[Pipelines::layout_of(k)];
        gp.renderPass = s.accumulate ? out.accum_clear_pass : out.clear_pass;
        gp.subpass = 0;
        VkPipeline& pipe = out.fx[static_cast<std::size_t>(k)];
        const VkResult r = vkCreateGraphicsPipelines(d, VK_NULL_HANDLE, 1, &gp, nullptr, &pipe);
        if (r != VK_SUCCESS) {
            return r;
        }
        dev.label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(pipe), s.label);
    }
    return VK_SUCCESS;
}

}  // namespace

void Pipelines::destroy(const Device& dev) {
    VkDevice d = dev.device;
    for (const auto& pair : pipelines) {
        for (VkPipeline p : pair) {
            if (p != VK_NULL_HANDLE) vkDestroyPipeline(d, p, nullptr);
        }
    }
    for (VkPipelineLayout l : layouts) {
        if (l != VK_NULL_HANDLE) vkDestroyPipelineLayout(d, l, nullptr);
    }
    for (VkDescriptorSetLayout l : set_layouts) {
        if (l != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(d, l, nullptr);
    }
    for (VkShaderModule m : modules) {
        if (m != VK_NULL_HANDLE) vkDestroyShaderModule(d, m, nullptr);
    }
    for (VkPipeline p : fx) {
        if (p != VK_NULL_HANDLE) vkDestroyPipeline(d, p, nullptr);
    }
    for (VkPipelineLayout l : fx_layouts) {
        if (l != VK_NULL_HANDLE) vkDestroyPipelineLayout(d, l, nullptr);
    }
    for (VkDescriptorSetLayout l : fx_set_layouts) {
        if (l != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(d, l, nullptr);
    }
    for (VkShaderModule m : fx_modules) {
        if (m != VK_NULL_HANDLE) vkDestroyShaderModule(d, m, nullptr);
    }
    if (clear_pass != VK_NULL_HANDLE) vkDestroyRenderPass(d, clear_pass, nullptr);
    if (load_pass != VK_NULL_HANDLE) vkDestroyRenderPass(d, load_pass, nullptr);
    if (accum_clear_pass != VK_NULL_HANDLE) vkDestroyRenderPass(d, accum_clear_pass, nullptr);
    if (accum_load_pass != VK_NULL_HANDLE) vkDestroyRenderPass(d, accum_load_pass, nullptr);
    if (sampler != VK_NULL_HANDLE) vkDestroySampler(d, sampler, nullptr);
    if (canvas_pass != VK_NULL_HANDLE) vkDestroyRenderPass(d, canvas_pass, nullptr);
    *this = Pipelines{};
}

std::expected<Pipelines, CompositorError> create_pipelines(const Device& dev) {
    Pipelines out;
    VkDevice d = dev.device;
    auto fail = [&](const char* what, VkResult r) {
        out.destroy(dev);
        return std::unexpected(failed(what, r));
    };

    VkAttachmentDescription att{};
    att.format = VK_FORMAT_R8G8B8A8_UNORM;
    att.samples = VK_SAMPLE_COUNT_1_BIT;
    att.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    att.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    att.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    att.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    att.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    att.finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription sub{};
    sub.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    sub.colorAttachmentCount = 1;
    sub.pColorAttachments = &ref;
    VkSubpassDependency deps[2]{};
    deps[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    deps[0].dstSubpass = 0;
    deps[0].srcStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    deps[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    deps[0].srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    deps[0].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_SHADER_READ_BIT;
    deps[1].srcSubpass = 0;
    deps[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    deps[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    deps[1].dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    deps[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    deps[1].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    VkRenderPassCreateInfo rpci{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    rpci.attachmentCount = 1;
    rpci.pAttachments = &att;
    rpci.subpassCount = 1;
    rpci.pSubpasses = &sub;
    rpci.dependencyCount = 2;
    rpci.pDependencies = deps;
    if (VkResult r = vkCreateRenderPass(d, &rpci, nullptr, &out.canvas_pass); r != VK_SUCCESS) {
        return fail("render pass", r);
    }
    dev.label(VK_OBJECT_TYPE_RENDER_PASS, reinterpret_cast<std::uint64_t>(out.canvas_pass), "tarvine.pass");

    VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sci.magFilter = VK_FILTER_LINEAR;
    sci.minFilter = VK_FILTER_LINEAR;
    sci.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sci.addressModeU = sci.addressModeV = sci.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sci.maxAnisotropy = 1.0F;
    sci.minLod = 0.0F;
    sci.maxLod = 32.0F;
    if (VkResult r = vkCreateSampler(d, &sci, nullptr, &out.sampler); r != VK_SUCCESS) {
        return fail("sampler", r);
    }
    dev.label(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<std::uint64_t>(out.sampler), "tarvine.sampler");

    const std::vector<Spec> all = specs();
    for (int k = 0; k < kPipelineCount; ++k) {
        const Spec& s = all[static_cast<std::size_t>(k)];
        std::vector<VkDescriptorSetLayoutBinding> binds;
        for (std::uint32_t i = 0; i < s.bindings.size(); ++i) {
            VkDescriptorSetLayoutBinding b{};
            b.binding = i;
            b.descriptorType = s.bindings[i];
            b.descriptorCount = 1;
            b.stageFlags = s.bindings[i] == kUniform ? (VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT)
                                                     : VK_SHADER_STAGE_FRAGMENT_BIT;
            binds.push_back(b);
        }
        VkDescriptorSetLayoutCreateInfo dl{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        dl.bindingCount = static_cast<std::uint32_t>(binds.size());
        dl.pBindings = binds.data();
        if (VkResult r = vkCreateDescriptorSetLayout(d, &dl, nullptr, &out.set_layouts[k]); r != VK_SUCCESS) {
            return fail("descriptor set layout", r);
        }
        dev.label(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<std::uint64_t>(out.set_layouts[k]),
                  s.set_label);
        VkPipelineLayoutCreateInfo pl{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        pl.setLayoutCount = 1;
        pl.pSetLayouts = &out.set_layouts[k];
        if (VkResult r = vkCreatePipelineLayout(d, &pl, nullptr, &out.layouts[k]); r != VK_SUCCESS) {
            return fail("pipeline layout", r);
        }
        dev.label(VK_OBJECT_TYPE_PIPELINE_LAYOUT, reinterpret_cast<std::uint64_t>(out.layouts[k]), s.label);

        VkShaderModule mods[2];
        const std::span<const std::uint32_t> code[2] = {s.vert, s.frag};
        for (int st = 0; st < 2; ++st) {
            VkShaderModuleCreateInfo smci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
            smci.codeSize = code[st].size_bytes();
            smci.pCode = code[st].data();
            if (VkResult r = vkCreateShaderModule(d, &smci, nullptr, &mods[st]); r != VK_SUCCESS) {
                return fail("shader module", r);
            }
            out.modules[static_cast<std::size_t>(2 * k + st)] = mods[st];
            dev.label(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<std::uint64_t>(mods[st]), s.module_label);
        }
        VkBool32 switches[2] = {VK_FALSE, VK_TRUE};  // GRADED, NV12
        const VkSpecializationMapEntry entries[2] = {{0, 0, sizeof(VkBool32)}, {1, sizeof(VkBool32), sizeof(VkBool32)}};
        const VkSpecializationInfo spec{2, entries, sizeof(switches), switches};
        VkPipelineShaderStageCreateInfo stages[2]{};
        stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
                     mods[0], "main", &spec};
        stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                     mods[1], "main", &spec};

        VkVertexInputBindingDescription glyph_binding{0, 48, VK_VERTEX_INPUT_RATE_INSTANCE};
        VkVertexInputAttributeDescription glyph_attrs[3] = {
            {0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0},
            {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 16},
            {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 32},
        };
        VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        if (k == kGlyphs) {
            vi.vertexBindingDescriptionCount = 1;
            vi.pVertexBindingDescriptions = &glyph_binding;
            vi.vertexAttributeDescriptionCount = 3;
            vi.pVertexAttributeDescriptions = glyph_attrs;
        }
        VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        ia.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        vp.viewportCount = 1;
        vp.scissorCount = 1;
        VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        rs.polygonMode = VK_POLYGON_MODE_FILL;
        rs.cullMode = VK_CULL_MODE_NONE;
        rs.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
        rs.lineWidth = 1.0F;
        VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineColorBlendAttachmentState cb{};
        cb.blendEnable = VK_TRUE;
        cb.srcColorBlendFactor =
            s.blend == Blend::Straight ? VK_BLEND_FACTOR_SRC_ALPHA : VK_BLEND_FACTOR_ONE;
        cb.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        cb.colorBlendOp = VK_BLEND_OP_ADD;
        cb.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        cb.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        cb.alphaBlendOp = VK_BLEND_OP_ADD;
        cb.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                            VK_COLOR_COMPONENT_A_BIT;
        VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        blend.attachmentCount = 1;
        blend.pAttachments = &cb;
        const VkDynamicState dyn_states[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dyn{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
        dyn.dynamicStateCount = 2;
        dyn.pDynamicStates = dyn_states;

        VkGraphicsPipelineCreateInfo gp{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        gp.stageCount = 2;
        gp.pStages = stages;
        gp.pVertexInputState = &vi;
        gp.pInputAssemblyState = &ia;
        gp.pViewportState = &vp;
        gp.pRasterizationState = &rs;
        gp.pMultisampleState = &ms;
        gp.pColorBlendState = &blend;
        gp.pDynamicState = &dyn;
        gp.layout = out.layouts[k];
        gp.renderPass = out.canvas_pass;
        gp.subpass = 0;
        const int variants = (k == kYuv || k == kYuvFx) ? 4 : 2;
        for (int g = 0; g < variants; ++g) {
            switches[0] = (g & 1) != 0 ? VK_TRUE : VK_FALSE;
            switches[1] = (g & 2) != 0 ? VK_FALSE : VK_TRUE;
            VkPipeline& pipe = out.pipelines[static_cast<std::size_t>(k)][static_cast<std::size_t>(g)];
            if (VkResult r = vkCreateGraphicsPipelines(d, VK_NULL_HANDLE, 1, &gp, nullptr, &pipe); r != VK_SUCCESS) {
                return fail("graphics pipeline", r);
            }
            dev.label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(pipe), s.label);
        }
    }
    if (VkResult r = create_fx(dev, out); r != VK_SUCCESS) {
        return fail("full-screen pipelines", r);
    }
    return out;
}

}  // namespace tarvine::compositor::vk
