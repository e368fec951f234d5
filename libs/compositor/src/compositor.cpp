// One composited frame on the Vulkan device: uploads, one render pass over
// the canvas, readback. Every per-frame resource lives until the frame's
// fence, which the frame waits for before it returns.

#include "tarvine/compositor/compositor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <tuple>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "pipelines.hpp"
#include "tarvine/compositor/effect_chain.hpp"
#include "tarvine/compositor/lut.hpp"
#include "tarvine/compositor/upload.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/decoder/frame.hpp"
#include "vk_device.hpp"

namespace tarvine::compositor {

using vk::PipelineKind;

struct Compositor::State {
    std::unique_ptr<vk::Device> dev;
    vk::Pipelines pipes;
    VkCommandPool cmd_pool = VK_NULL_HANDLE;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;

    // The canvas and its readback buffer, kept while the size holds.
    vk::Image canvas;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    vk::Buffer readback;
    std::uint64_t pitch = 0;

    // Per-frame rings, grown on demand; a frame owns them whole.
    vk::Buffer uniforms;
    vk::Buffer staging;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    std::uint32_t pool_sets = 0;

    // Upload images, kept from frame to frame while the same sizes come back
    // (a video plays at one size), so that a frame allocates nothing.
    struct PooledImage {
        vk::Image image;
        VkFormat format = VK_FORMAT_UNDEFINED;
        bool used = false;
    };
    std::vector<PooledImage> image_pool;
    std::vector<vk::Image> frame_images;  // this frame's, in plan order

    // Packed glyph runs by atlas key, kept across frames so that an animated
    // title is packed once; emptied whole when it outgrows 31 entries.
    struct GlyphAtlas {
        vk::Image image;
        std::vector<std::array<float, 4>> uv_rects;
        std::size_t glyph_count = 0;
    };
    std::unordered_map<std::uint64_t, GlyphAtlas> atlases;
    std::uint64_t atlas_builds = 0;
    vk::Buffer instances;

    // Three canvas-size slots for offscreen work, made with the canvas.
    std::array<vk::Image, 3> slots;
    std::array<VkFramebuffer, 3> slot_framebuffers{};
    // Motion blur sums its samples here: in RGBA8 every addition would round
    // and faint samples would vanish.
    vk::Image accum;
    VkFramebuffer accum_framebuffer = VK_NULL_HANDLE;

    // Uploaded LUT tables by name, for the renderer's life. Emptied whole, and
    // only before a frame's first upload, so a frame finds all of its own.
    static constexpr std::size_t kLutCapacity = 32;
    std::unordered_map<std::string, vk::Image> luts;

    ~State();
    void drop_canvas();
    std::expected<vk::Image, CompositorError> acquire_image(std::uint32_t w, std::uint32_t h, VkFormat format,
                                                          const char* label);
    // Drops the pooled images the frame did not use.
    void release_frame();
};

namespace {

constexpr std::uint32_t kUniformAlign = 256;  // at least every device's minUniformBufferOffsetAlignment

struct Lanes {
    std::vector<float> data;
    void push(float a, float b, float c, float d) { data.insert(data.end(), {a, b, c, d}); }
};

void push_placement(Lanes& l, const LayerPlacement& p, float extra_angle, float cw, float ch, float w, float h,
                    float fourth = 0.0F) {
    const float theta = p.rotation + extra_angle;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    l.push(2.0F * c * w / cw, -2.0F * s * w / ch, -2.0F * s * h / cw, -2.0F * c * h / ch);
    l.push(2.0F * p.center_x / cw - 1.0F, 1.0F - 2.0F * p.center_y / ch, p.opacity, fourth);
}

void push_grade(Lanes& l, const LayerGrade& g) {
    if (g.enabled == 1 && g.values.any()) {
        const GradeValues& v = g.values;
        l.push(v.brightness, v.contrast, v.saturation, 1.0F);
        l.push(v.exposure, v.temperature, v.tint, v.hue);
        l.push(v.highlights, v.shadows, v.sharpness, v.vignette);
    } else {
        for (int i = 0; i < 3; ++i) {
            l.push(0, 0, 0, 0);
        }
    }
}

Lanes effects_lanes(const CompositorLayer& layer, float qw, float qh, float turns) {
    Lanes l;
    const auto& m = layer.mask;
    const auto& k = layer.chroma_key;
    if (m) {
        l.push(static_cast<float>(m->kind), m->feather, static_cast<float>(m->invert), 1.0F);
    } else {
        l.push(0, 0, 0, 0);
    }
    if (k) {
        l.push(k->key[0], k->key[1], k->key[2], 1.0F);
        l.push(k->strength, k->shadow, turns, 0.0F);
    } else {
        l.push(0, 0, 0, 0);
        l.push(0, 0, turns, 0);
    }
    l.push(qw / 2.0F, qh / 2.0F, m ? m->rotation : 0.0F, m ? m->roundness : 0.0F);
    if (m) {
        l.push(m->center[0], m->center[1], std::max(m->size[0], 0.001F), std::max(m->size[1], 0.001F));
    } else {
        l.push(0, 0, 1, 1);
    }
    return l;
}

// Display-oriented sampled rectangle into the coded orientation of a frame
// that is shown turned by `turns` quarter turns clockwise.
std::array<float, 4> to_coded(std::array<float, 4> r, std::uint8_t turns) {
    const float l = r[0], t = r[1], rt = r[2], b = r[3];
    switch (turns & 3U) {
        case 1: return {t, 1.0F - rt, b, 1.0F - l};
        case 2: return {1.0F - rt, 1.0F - b, 1.0F - l, 1.0F - t};
        case 3: return {1.0F - b, l, 1.0F - t, rt};
        default: return r;
    }
}

// One plane (or bitmap) to copy from staging into a fresh image.
struct PendingCopy {
    const std::uint8_t* src = nullptr;
    std::size_t src_stride = 0;
    std::size_t row_bytes = 0;
    std::uint32_t texel_bytes = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t image = 0;
    VkDeviceSize staging_offset = 0;
    [[nodiscard]] bool direct() const { return src_stride % texel_bytes == 0; }
    [[nodiscard]] std::size_t staged_bytes() const { return (direct() ? src_stride : row_bytes) * height; }
};

struct PlannedDraw {
    PipelineKind pipeline = vk::kSolid;
    bool graded = false;
    bool i420 = false;
    Lanes uniforms[2];
    int uniform_count = 1;
    std::array<int, 3> images{-1, -1, -1};
    VkDeviceSize uniform_offset[2]{};
    VkImageView cached_view = VK_NULL_HANDLE;  // a glyph atlas kept from an earlier frame
    std::vector<float> instances;              // glyphs: 12 floats an instance
    std::uint32_t instance_count = 1;
    VkDeviceSize instance_offset = 0;
    // A full-screen pass: its program, its inputs (a slot, or kCanvasTarget)
    // and the frame's LUT it reads.
    int fx = -1;
    std::array<int, 2> inputs{-2, -2};
    int lut = -1;
};

constexpr int kCanvasTarget = -1;
constexpr int kAccumTarget = -3;

// One render pass of the frame: into the canvas or a slot, cleared (a slot
// to transparent, the canvas to the background) or drawn over.
struct PassPlan {
    int target = kCanvasTarget;
    bool clear = false;
    std::vector<std::size_t> layers;  // indices into the frame's layer draws
    int fx = -1;                      // or one full-screen draw
};

// A transition draws its sides plain.
bool side_supported(const CompositorLayer& layer) {
    CompositorLayer plain = layer;
    plain.lut.reset();
    return !needs_offscreen(plain);
}

vk::FxKind effect_kind(std::string_view program) {
    if (program == "blur_h") return vk::kBlurH;
    if (program == "blur_v") return vk::kBlurV;
    if (program == "vignette") return vk::kVignette;
    if (program == "pixelate") return vk::kPixelate;
    if (program == "duotone") return vk::kDuotone;
    return vk::kColorOverlay;
}

bool lut_well_formed(const LutRef& ref) {
    const LutData* t = ref.table;
    if (t == nullptr || t->size < 2 || t->size > lut::kMaxSize) {
        return false;
    }
    const std::size_t n = t->size;
    if (t->values.size() != n * n * n * 3) {
        return false;
    }
    for (std::size_t a = 0; a < 3; ++a) {
        if (!(t->domain_min[a] < t->domain_max[a])) {
            return false;
        }
    }
    return true;
}

std::uint64_t align_up(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

}  // namespace

Compositor::State::~State() {
    if (!dev) {
        return;
    }
    vkDeviceWaitIdle(dev->device);
    for (PooledImage& p : image_pool) {
        dev->destroy(p.image);
    }
    for (auto& [key, atlas] : atlases) {
        dev->destroy(atlas.image);
    }
    dev->destroy(instances);
    drop_canvas();
    for (auto& [name, image] : luts) {
        dev->destroy(image);
    }
    dev->destroy(uniforms);
    dev->destroy(staging);
    if (pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(dev->device, pool, nullptr);
    if (fence != VK_NULL_HANDLE) vkDestroyFence(dev->device, fence, nullptr);
    if (cmd_pool != VK_NULL_HANDLE) vkDestroyCommandPool(dev->device, cmd_pool, nullptr);
    pipes.destroy(*dev);
}

void Compositor::State::drop_canvas() {
    if (framebuffer != VK_NULL_HANDLE) {
        vkDestroyFramebuffer(dev->device, framebuffer, nullptr);
        framebuffer = VK_NULL_HANDLE;
    }
    dev->destroy(canvas);
    dev->destroy(readback);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slot_framebuffers[i] != VK_NULL_HANDLE) {
            vkDestroyFramebuffer(dev->device, slot_framebuffers[i], nullptr);
            slot_framebuffers[i] = VK_NULL_HANDLE;
        }
        dev->destroy(slots[i]);
    }
    if (accum_framebuffer != VK_NULL_HANDLE) {
        vkDestroyFramebuffer(dev->device, accum_framebuffer, nullptr);
        accum_framebuffer = VK_NULL_HANDLE;
    }
    dev->destroy(accum);
    pitch = 0;
}

std::expected<vk::Image, CompositorError> Compositor::State::acquire_image(std::uint32_t w, std::uint32_t h,
                                                                          VkFormat format, const char* label) {
    for (PooledImage& p : image_pool) {
        if (!p.used && p.format == format && p.image.width == w && p.image.height == h) {
            p.used = true;
            return p.image;
        }
    }
    auto img = dev->create_image(w, h, format, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, label);
    if (!img) {
        return img;
    }
    image_pool.push_back({*img, format, true});
    return *img;
}

void Compositor::State::release_frame() {
    std::erase_if(image_pool, [&](PooledImage& p) {
        if (!p.used) {
            dev->destroy(p.image);
            return true;
        }
        p.used = false;
        return false;
    });
    frame_images.clear();
}

Compositor::Compositor(std::unique_ptr<State> state) : state_(std::move(state)) {}
Compositor::Compositor(Compositor&&) noexcept = default;
Compositor& Compositor::operator=(Compositor&&) noexcept = default;
Compositor::~Compositor() = default;

std::uint64_t Compositor::glyph_atlas_builds() const { return state_->atlas_builds; }

std::uint32_t Compositor::max_texture_size() const { return state_->dev->props.limits.maxImageDimension2D; }
const char* Compositor::device_name() const { return state_->dev->props.deviceName; }

std::expected<Compositor, CompositorError> Compositor::create() {
    auto dev = vk::Device::open();
    if (!dev) {
        return std::unexpected(dev.error());
    }
    auto st = std::make_unique<State>();
    st->dev.reset(*dev);
    auto pipes = vk::create_pipelines(*st->dev);
    if (!pipes) {
        return std::unexpected(pipes.error());
    }
    st->pipes = *pipes;
    VkDevice d = st->dev->device;
    VkCommandPoolCreateInfo cpci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    cpci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    cpci.queueFamilyIndex = st->dev->queue_family;
    if (VkResult r = vkCreateCommandPool(d, &cpci, nullptr, &st->cmd_pool); r != VK_SUCCESS) {
        return std::unexpected(CompositorError{CompositorError::DeviceRequest{"command pool: " + vk::result_name(r)}});
    }
    VkCommandBufferAllocateInfo cbai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cbai.commandPool = st->cmd_pool;
    cbai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cbai.commandBufferCount = 1;
    vkAllocateCommandBuffers(d, &cbai, &st->cmd);
    st->dev->label(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<std::uint64_t>(st->cmd), "tarvine.encoder");
    VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    vkCreateFence(d, &fci, nullptr, &st->fence);
    return Compositor(std::move(st));
}

// A framebuffer over one canvas-sized attachment.
static VkFramebuffer canvas_framebuffer(VkDevice vd, VkRenderPass pass, VkImageView view, const CanvasSpec& canvas) {
    VkFramebufferCreateInfo fbci{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    fbci.renderPass = pass;
    fbci.attachmentCount = 1;
    fbci.pAttachments = &view;
    fbci.width = canvas.width;
    fbci.height = canvas.height;
    fbci.layers = 1;
    VkFramebuffer fb = VK_NULL_HANDLE;
    vkCreateFramebuffer(vd, &fbci, nullptr, &fb);
    return fb;
}

std::expected<void, CompositorError> Compositor::render_frame(const CanvasSpec& canvas,
                                                              std::span<const CompositorItem> items,
                                                              FrameTarget& target) {
    State& st = *state_;
    const vk::Device& dev = *st.dev;
    const std::uint32_t limit = dev.props.limits.maxImageDimension2D;
    if (canvas.width == 0 || canvas.height == 0 || canvas.width > limit || canvas.height > limit) {
        return std::unexpected(CompositorError{CompositorError::InvalidCanvas{canvas.width, canvas.height}});
    }

    // 1. Plan every draw: validate its source, fill its uniforms and list the
    // copies it needs. Nothing touches the GPU yet, so a bad layer leaves no
    // state behind.
    const auto cw = static_cast<float>(canvas.width);
    const auto ch = static_cast<float>(canvas.height);
    std::vector<PlannedDraw> draws;
    std::vector<PendingCopy> copies;
    std::vector<PreparedRgba> bitmaps;
    bitmaps.reserve(items.size());
    struct ImageSpec {
        std::uint32_t w, h;
        VkFormat format;
        const char* label;
    };
    std::vector<ImageSpec> image_specs;
    // Atlases packed for this frame, stored in the cache once the frame is done.
    struct NewAtlas {
        std::uint64_t key;
        PackedGlyphAtlas packed;
        std::size_t glyph_count;
        int image;
    };
    std::vector<NewAtlas> new_atlases;
    new_atlases.reserve(items.size() * 2);  // at most one a layer, and a transition has two
    const auto add_image = [&](std::uint32_t w, std::uint32_t h, VkFormat f, const char* label) {
        image_specs.push_back({w, h, f, label});
        return static_cast<int>(image_specs.size() - 1);
    };

    // The frame's passes. Layer draws come first in `draws`, in the order of
    // `layer_list`; the full-screen draws follow them.
    std::vector<const CompositorLayer*> layer_list;
    std::vector<PlannedDraw> fx_draws;
    std::vector<PassPlan> passes{{kCanvasTarget, true, {}, -1}};
    std::vector<const LutRef*> frame_luts;
    std::deque<CompositorLayer> samples;  // one plain copy of a layer per motion-blur sample
    bool uses_accum = false;
    const auto layer_into = [&](const CompositorLayer* layer, int dest) {
        passes.push_back({dest, true, {}, -1});
        if (layer != nullptr) {
            passes.back().layers.push_back(layer_list.size());
            layer_list.push_back(layer);
        }
    };
    const auto fx_into = [&](int kind, std::array<int, 2> inputs, int dest, Lanes lanes, int lut = -1) {
        PlannedDraw d;
        d.fx = kind;
        d.inputs = inputs;
        d.lut = lut;
        d.uniforms[0] = std::move(lanes);
        d.uniform_count = d.uniforms[0].data.empty() ? 0 : 1;
        passes.push_back({dest, dest != kCanvasTarget, {}, static_cast<int>(fx_draws.size())});
        fx_draws.push_back(std::move(d));
    };
    const auto lut_lanes = [&](const LutRef& ref) {
        const LutData& t = *ref.table;
        Lanes l;
        const float intensity = std::clamp(ref.intensity, 0.0F, 1.0F);
        l.push(intensity, static_cast<float>(t.size), 0.0F, 0.0F);
        l.push(t.domain_min[0], t.domain_min[1], t.domain_min[2], 0.0F);
        l.push(1.0F / (t.domain_max[0] - t.domain_min[0]), 1.0F / (t.domain_max[1] - t.domain_min[1]),
               1.0F / (t.domain_max[2] - t.domain_min[2]), 0.0F);
        frame_luts.push_back(&ref);
        return l;
    };
    // Runs the effect chain on slot 0; returns the slot holding the result.
    const auto effect_chain = [&](const std::vector<EffectRef>& effects) {
        int current = 0;
        for (const EffectPass& p : plan_effect_chain(effects)) {
            const EffectRef& e = effects[p.effect];
            Lanes l;
            l.push(1.0F / cw, 1.0F / ch, 0.0F, 0.0F);
            std::array<float, 16> slots{};
            if (p.program == "blur_h" || p.program == "blur_v") {
                slots[0] = e.params[0];
            } else {
                std::copy_n(e.params.begin(), std::min<std::size_t>(e.params.size(), 16), slots.begin());
            }
            for (std::size_t v = 0; v < 4; ++v) {
                l.push(slots[v * 4], slots[v * 4 + 1], slots[v * 4 + 2], slots[v * 4 + 3]);
            }
            fx_into(effect_kind(p.program), {p.input, -2}, p.output, std::move(l));
            current = p.output;
        }
        return current;
    };
    for (const CompositorItem& item : items) {
        if (const auto* pass = std::get_if<item::CanvasPass>(&item)) {
            const bool noop = std::all_of(pass->effects.begin(), pass->effects.end(), [](const EffectRef& e) {
                return effect_is_noop(e.effect_id, e.params);
            });
            if (!pass->grade && !pass->lut && noop) {
                continue;
            }
            if (pass->lut && !lut_well_formed(*pass->lut)) {
                return std::unexpected(CompositorError::malformed("LUT '" + pass->lut->name + "' has no valid table"));
            }
            // Everything drawn so far is copied out, re-graded and put back.
            fx_into(vk::kBlitReplace, {kCanvasTarget, -2}, 0, {});
            int current = effect_chain(pass->effects);
            if (pass->grade) {
                const GradeValues& v = *pass->grade;
                Lanes l;
                l.push(v.brightness, v.contrast, v.saturation, 1.0F);
                l.push(v.exposure, v.temperature, v.tint, v.hue);
                l.push(v.highlights, v.shadows, v.sharpness, v.vignette);
                const int next = current == 0 ? 1 : 0;
                fx_into(vk::kCanvasGrade, {current, -2}, next, std::move(l));
                current = next;
            }
            if (pass->lut) {
                const int next = current == 1 ? 2 : 1;
                const int index = static_cast<int>(frame_luts.size());
                fx_into(vk::kLut, {current, -2}, next, lut_lanes(*pass->lut), index);
                current = next;
            }
            fx_into(vk::kBlitReplace, {current, -2}, kCanvasTarget, {});
            continue;
        }
        if (const auto* t = std::get_if<item::Transition>(&item)) {
            for (const CompositorLayer* side : {t->outgoing, t->incoming}) {
                if (side != nullptr && !side_supported(*side)) {
                    return std::unexpected(CompositorError::malformed("offscreen layer compositing is not built yet"));
                }
            }
            // The sides are drawn plain: a LUT is not applied inside a transition.
            layer_into(t->outgoing, 0);
            layer_into(t->incoming, 1);
            Lanes l;
            l.push(1.0F / cw, 1.0F / ch, cw, ch);
            l.push(t->progress, 0.0F, 0.0F, 0.0F);
            fx_into(t->kind == "wipe_left" ? vk::kWipe : vk::kCrossfade, {0, 1}, 2, std::move(l));
            fx_into(vk::kBlit, {2, -2}, kCanvasTarget, {});
            continue;
        }
        const CompositorLayer* layer = std::get<item::Layer>(item).layer;
        if (needs_offscreen(*layer)) {
            if (layer->lut && !lut_well_formed(*layer->lut)) {
                return std::unexpected(CompositorError::malformed("LUT '" + layer->lut->name + "' has no valid table"));
            }
            if (layer->instances.empty()) {
                layer_into(layer, 0);
            } else {
                // The average of the samples' renders, summed in the accumulator.
                uses_accum = true;
                passes.push_back({kAccumTarget, true, {}, -1});
                const float weight = 1.0F / static_cast<float>(layer->instances.size());
                for (const LayerPlacement& placement : layer->instances) {
                    CompositorLayer& sample = samples.emplace_back(*layer);
                    sample.placement = placement;
                    sample.instances.clear();
                    sample.effects.clear();
                    sample.shadow = {};
                    sample.glow = {};
                    sample.outline = {};
                    sample.background = {};
                    sample.lut.reset();
                    sample.blend_mode = 0;
                    layer_into(&sample, 1);
                    Lanes l;
                    l.push(1.0F / cw, 1.0F / ch, 0.0F, 0.0F);
                    l.push(weight, 0.0F, 0.0F, 0.0F);
                    for (int v = 1; v < 4; ++v) {
                        l.push(0.0F, 0.0F, 0.0F, 0.0F);
                    }
                    fx_into(vk::kAccumulate, {1, -2}, kAccumTarget, std::move(l));
                    passes.back().clear = false;
                }
                fx_into(vk::kBlitReplace, {kAccumTarget, -2}, 0, {});
            }
            int current = effect_chain(layer->effects);
            if (layer->lut) {
                const int next = current == 1 ? 2 : 1;
                const int index = static_cast<int>(frame_luts.size());
                fx_into(vk::kLut, {current, -2}, next, lut_lanes(*layer->lut), index);
                current = next;
            }
            // Styles: built from the content's alpha in slot c, never writing
            // it; the silhouette goes to slot s and the blur's scratch to t.
            const int c = current;
            const int s = (c + 1) % 3;
            const int t = (c + 2) % 3;
            const auto silhouette = [&](Rgba8 k, float gain) {
                Lanes l;
                l.push(1.0F / cw, 1.0F / ch, 0.0F, 0.0F);
                l.push(k.r / 255.0F, k.g / 255.0F, k.b / 255.0F, k.a / 255.0F);
                l.push(gain, 0.0F, 0.0F, 0.0F);
                l.push(0.0F, 0.0F, 0.0F, 0.0F);
                l.push(0.0F, 0.0F, 0.0F, 0.0F);
                fx_into(vk::kSilhouette, {c, -2}, s, std::move(l));
            };
            const auto style_blur = [&](float radius) {
                const float r = std::clamp(radius, 0.0F, 48.0F);
                if (!(r >= 0.5F)) {
                    return;
                }
                const auto n = static_cast<int>(std::clamp(std::ceil(r / 16.0F), 1.0F, 3.0F));
                for (int i = 0; i < n; ++i) {
                    for (auto [kind, from, to] : {std::tuple{vk::kBlurH, s, t}, std::tuple{vk::kBlurV, t, s}}) {
                        Lanes l;
                        l.push(1.0F / cw, 1.0F / ch, 0.0F, 0.0F);
                        l.push(r / static_cast<float>(n), 0.0F, 0.0F, 0.0F);
                        for (int v = 1; v < 4; ++v) {
                            l.push(0.0F, 0.0F, 0.0F, 0.0F);
                        }
                        fx_into(kind, {from, -2}, to, std::move(l));
                    }
                }
            };
            const BackgroundStyle& bg = layer->background;
            if (bg.enabled && bg.color.a != 0) {
                const LayerPlacement& p = layer->placement;
                const float hw = (p.width + 2.0F * bg.padding) / 2.0F;
                const float hh = (p.height + 2.0F * bg.padding) / 2.0F;
                const float smaller = std::min(hw, hh);
                const float radius = smaller < bg.radius ? smaller : bg.radius;  // NaN keeps the style's
                CompositorLayer& plate = samples.emplace_back();
                plate.source = source::Sdf{std::nullopt, SdfShape{SdfKind::RoundedRect, radius, 0, 0.0F}, {hw, hh},
                                           bg.color};
                plate.placement = {p.center_x, p.center_y, 2.0F * hw + 4.0F, 2.0F * hh + 4.0F, p.rotation, p.opacity};
                passes.push_back({kCanvasTarget, false, {layer_list.size()}, -1});
                layer_list.push_back(&plate);
            }
            if (layer->shadow.enabled) {
                silhouette(layer->shadow.color, 1.0F);
                style_blur(layer->shadow.blur);
                Lanes l;
                l.push(1.0F / cw, 1.0F / ch, 0.0F, 0.0F);
                l.push(layer->shadow.offset_x / cw, layer->shadow.offset_y / ch, 0.0F, 0.0F);
                for (int v = 1; v < 4; ++v) {
                    l.push(0.0F, 0.0F, 0.0F, 0.0F);
                }
                fx_into(vk::kOffsetBlit, {s, -2}, kCanvasTarget, std::move(l));
            }
            if (layer->glow.present != 0) {
                silhouette(layer->glow.color, layer->glow.intensity);
                style_blur(layer->glow.radius);
                fx_into(vk::kAdditiveBlit, {s, -2}, kCanvasTarget, {});
            }
            if (layer->blend_mode != 0) {
                // The mode reads the canvas, which cannot be sampled while it is drawn to.
                const int snapshot = (current + 1) % 3;
                fx_into(vk::kBlitReplace, {kCanvasTarget, -2}, snapshot, {});
                Lanes l;
                l.push(static_cast<float>(layer->blend_mode), 0.0F, 0.0F, 0.0F);
                fx_into(vk::kBlendComposite, {snapshot, current}, kCanvasTarget, std::move(l));
            } else {
                fx_into(vk::kBlit, {current, -2}, kCanvasTarget, {});
            }
            const OutlineStyle& outline = layer->outline;
            if (outline.present == 1 && outline.color.a != 0 && outline.width > 0.0F) {
                silhouette(outline.color, 1.0F);
                style_blur(outline.width);
                Lanes l;
                l.push(outline.color.r / 255.0F, outline.color.g / 255.0F, outline.color.b / 255.0F,
                       outline.color.a / 255.0F);
                fx_into(vk::kHarden, {s, c}, kCanvasTarget, std::move(l));
            }
            continue;
        }
        if (passes.back().target != kCanvasTarget || passes.back().fx >= 0) {
            passes.push_back({kCanvasTarget, false, {}, -1});
        }
        passes.back().layers.push_back(layer_list.size());
        layer_list.push_back(layer);
    }

    for (const CompositorLayer* layer_ptr : layer_list) {
        const CompositorLayer& layer = *layer_ptr;
        const LayerPlacement& p = layer.placement;
        const bool fx = layer.mask.has_value() || layer.chroma_key.has_value();
        PlannedDraw d;
        d.graded = layer.grade.enabled == 1 && layer.grade.values.any();
        std::expected<void, CompositorError> ok = std::visit(
            overloaded{
                [&](const source::Solid& s) -> std::expected<void, CompositorError> {
                    d.pipeline = vk::kSolid;
                    d.uniforms[0].push(s.color.r / 255.0F, s.color.g / 255.0F, s.color.b / 255.0F, s.color.a / 255.0F);
                    push_placement(d.uniforms[0], p, 0.0F, cw, ch, p.width, p.height);
                    push_grade(d.uniforms[0], layer.grade);
                    return {};
                },
                [&](const source::Sdf& s) -> std::expected<void, CompositorError> {
                    d.pipeline = vk::kSdf;
                    Lanes& u = d.uniforms[0];
                    u.push(s.fill.r / 255.0F, s.fill.g / 255.0F, s.fill.b / 255.0F, s.fill.a / 255.0F);
                    const bool stroke = s.stroke && s.stroke->width > 0.0F;
                    if (stroke) {
                        const Rgba8 c = s.stroke->color;
                        u.push(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
                    } else {
                        u.push(0, 0, 0, 0);
                    }
                    push_placement(u, p, 0.0F, cw, ch, p.width, p.height, stroke ? s.stroke->width : 0.0F);
                    const bool rounded = s.shape.kind == SdfKind::RoundedRect || s.shape.kind == SdfKind::Star;
                    u.push(s.half_extents[0], s.half_extents[1], static_cast<float>(s.shape.kind),
                           rounded ? s.shape.radius : 0.0F);
                    const bool star = s.shape.kind == SdfKind::Star;
                    u.push(star ? static_cast<float>(s.shape.points) : 0.0F, star ? s.shape.inner : 0.0F,
                           p.width / 2.0F, p.height / 2.0F);
                    push_grade(u, layer.grade);
                    return {};
                },
                [&](const source::Rgba& s) -> std::expected<void, CompositorError> {
                    auto bytes = check_rgba_bitmap(*s.image);
                    if (!bytes) {
                        return std::unexpected(bytes.error());
                    }
                    auto prepared = prepare_rgba_upload(*s.image, *bytes, limit);
                    if (!prepared) {
                        return std::unexpected(prepared.error());
                    }
                    bitmaps.push_back(std::move(*prepared));
                    const PreparedRgba& b = bitmaps.back();
                    const int img = add_image(b.width, b.height, VK_FORMAT_R8G8B8A8_UNORM, "tarvine.rgba.tex");
                    copies.push_back({b.bytes.data(), std::size_t{b.width} * 4, std::size_t{b.width} * 4, 4, b.width,
                                      b.height, static_cast<std::size_t>(img), 0});
                    d.pipeline = fx ? vk::kRgbaFx : vk::kRgba;
                    d.images[0] = img;
                    push_placement(d.uniforms[0], p, 0.0F, cw, ch, p.width, p.height);
                    d.uniforms[0].push(layer.uv_rect[0], layer.uv_rect[1], layer.uv_rect[2], layer.uv_rect[3]);
                    push_grade(d.uniforms[0], layer.grade);
                    if (fx) {
                        d.uniforms[1] = effects_lanes(layer, p.width, p.height, 0.0F);
                        d.uniform_count = 2;
                    }
                    return {};
                },
                [&](const source::Yuv& s) -> std::expected<void, CompositorError> {
                    const decoder::DecodedFrame& f = *s.frame;
                    if (f.coded_width == 0 || f.coded_height == 0) {
                        return std::unexpected(CompositorError::malformed(
                            fmt::format("coded size is {}x{}", f.coded_width, f.coded_height)));
                    }
                    if (const decoder::NativeSurface* surface = f.surface()) {
                        if (surface->kind != decoder::NativeSurfaceKind::DmaBuf) {
                            return std::unexpected(CompositorError::unsupported(fmt::format(
                                "GPU surface kind {} import is not implemented yet", decoder::to_string(surface->kind))));
                        }
                        if (f.pixel_format != decoder::PixelFormat::Nv12) {
                            return std::unexpected(CompositorError::unsupported(
                                fmt::format("zero-copy import supports NV12 DMA-BUF surfaces; got {}",
                                            decoder::to_string(f.pixel_format))));
                        }
                        return std::unexpected(
                            CompositorError::unsupported("Vulkan surface import is unavailable on this device"));
                    }
                    auto specs = check_yuv_planes(f, limit);
                    if (!specs) {
                        return std::unexpected(specs.error());
                    }
                    const bool nv12 = f.pixel_format == decoder::PixelFormat::Nv12;
                    for (std::size_t i = 0; i < specs->size(); ++i) {
                        const PlaneSpec& ps = (*specs)[i];
                        const decoder::Plane& plane = (*f.planes())[i];
                        const VkFormat fmt_ = ps.texel_bytes == 2 ? VK_FORMAT_R8G8_UNORM : VK_FORMAT_R8_UNORM;
                        const char* label = i == 0 ? "y" : (nv12 ? "uv" : (i == 1 ? "u" : "v"));
                        const int img = add_image(ps.width, ps.height, fmt_, label);
                        copies.push_back({plane.data.data(), plane.stride, std::size_t{ps.width} * ps.texel_bytes,
                                          ps.texel_bytes, ps.width, ps.height, static_cast<std::size_t>(img), 0});
                        d.images[i] = img;
                    }
                    if (nv12) {
                        d.images[2] = d.images[1];
                    }
                    d.i420 = !nv12;
                    // Odd quarter turns draw the coded picture in a quad of
                    // swapped sides, so that after the turn it fills the
                    // display-sized layer.
                    const std::uint8_t turns = f.rotation & 3U;
                    const bool odd = (turns & 1U) != 0;
                    const float qw = odd ? p.height : p.width;
                    const float qh = odd ? p.width : p.height;
                    const float e = static_cast<float>(turns) * std::numbers::pi_v<float> / 2.0F;
                    d.pipeline = fx ? vk::kYuvFx : vk::kYuv;
                    push_placement(d.uniforms[0], p, e, cw, ch, qw, qh);
                    const std::array<float, 4> uv = to_coded(layer.uv_rect, turns);
                    const float sx = static_cast<float>(f.visible.width) / static_cast<float>(f.coded_width);
                    const float sy = static_cast<float>(f.visible.height) / static_cast<float>(f.coded_height);
                    const float ox = static_cast<float>(f.visible.x) / static_cast<float>(f.coded_width);
                    const float oy = static_cast<float>(f.visible.y) / static_cast<float>(f.coded_height);
                    d.uniforms[0].push(uv[0] * sx + ox, uv[1] * sy + oy, uv[2] * sx + ox, uv[3] * sy + oy);
                    float kr = 0.2126F;
                    float kb = 0.0722F;
                    if (f.color.matrix == 1) {
                        kr = 0.299F;
                        kb = 0.114F;
                    } else if (f.color.matrix == 2) {
                        kr = 0.2627F;
                        kb = 0.0593F;
                    }
                    d.uniforms[0].push(kr, kb, f.color.full_range ? 1.0F : 0.0F, nv12 ? 1.0F : 0.0F);
                    push_grade(d.uniforms[0], layer.grade);
                    if (fx) {
                        d.uniforms[1] = effects_lanes(layer, p.width, p.height, static_cast<float>(turns));
                        d.uniform_count = 2;
                    }
                    return {};
                },
                [&](const source::Glyphs& g) -> std::expected<void, CompositorError> {
                    if (g.bitmaps.empty() || g.glyphs.empty()) {
                        return std::unexpected(CompositorError::malformed("glyphs layer has no drawable instances"));
                    }
                    const std::vector<std::array<float, 4>>* rects = nullptr;
                    auto cached = st.atlases.find(g.atlas_key);
                    const auto pending = std::find_if(new_atlases.begin(), new_atlases.end(),
                                                      [&](const NewAtlas& a) { return a.key == g.atlas_key; });
                    if (pending != new_atlases.end() && pending->glyph_count == g.bitmaps.size()) {
                        rects = &pending->packed.uv_rects;
                        d.images[0] = pending->image;
                    } else if (cached != st.atlases.end() && cached->second.glyph_count == g.bitmaps.size()) {
                        rects = &cached->second.uv_rects;
                        d.cached_view = cached->second.image.view;
                    } else {
                        auto packed = pack_glyph_atlas(g.bitmaps, std::min<std::uint32_t>(limit, 4096));
                        if (!packed) {
                            return std::unexpected(packed.error());
                        }
                        const std::uint32_t side = packed->side;
                        const int img = add_image(side, side, VK_FORMAT_R8G8B8A8_UNORM, "tarvine.glyphs.atlas");
                        new_atlases.push_back({g.atlas_key, std::move(*packed), g.bitmaps.size(), img});
                        const NewAtlas& a = new_atlases.back();
                        copies.push_back({a.packed.pixels.data(), std::size_t{side} * 4, std::size_t{side} * 4, 4, side,
                                          side, static_cast<std::size_t>(img), 0});
                        rects = &a.packed.uv_rects;
                        d.images[0] = img;
                    }
                    for (const GlyphInstance& gi : g.glyphs) {
                        if (gi.glyph >= rects->size()) {
                            continue;
                        }
                        const std::array<float, 4>& r = (*rects)[gi.glyph];
                        if (!(r[2] > r[0] && r[3] > r[1] && gi.width > 0.0F && gi.height > 0.0F &&
                              gi.opacity > 0.0F)) {
                            continue;
                        }
                        d.instances.insert(d.instances.end(), {gi.center_x, gi.center_y, gi.width, gi.height,
                                                               gi.rotation, std::min(gi.opacity, 1.0F), 0.0F, 0.0F,
                                                               r[0], r[1], r[2], r[3]});
                    }
                    if (d.instances.empty()) {
                        return std::unexpected(
                            CompositorError::malformed("glyphs layer produced no visible instances"));
                    }
                    d.instance_count = static_cast<std::uint32_t>(d.instances.size() / 12);
                    d.pipeline = vk::kGlyphs;
                    push_grade(d.uniforms[0], layer.grade);
                    d.uniforms[0].push(cw, ch, std::clamp(p.opacity, 0.0F, 1.0F), 0.0F);
                    return {};
                },
            },
            layer.source);
        if (!ok) {
            return std::unexpected(ok.error());
        }
        draws.push_back(std::move(d));
    }
    const std::size_t layer_count = draws.size();
    for (PlannedDraw& d : fx_draws) {
        draws.push_back(std::move(d));
    }

    // 2. Resources: canvas, rings, descriptor pool, images.
    VkDevice vd = dev.device;
    if (st.canvas.image == VK_NULL_HANDLE || st.canvas.width != canvas.width || st.canvas.height != canvas.height) {
        st.drop_canvas();
        auto img = dev.create_image(canvas.width, canvas.height, VK_FORMAT_R8G8B8A8_UNORM,
                                    VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                        VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                                    "tarvine.canvas");
        if (!img) {
            return std::unexpected(img.error());
        }
        st.canvas = *img;
        st.pitch = readback_pitch(canvas.width);
        auto rb = dev.create_buffer(st.pitch * canvas.height, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true,
                                    "tarvine.readback");
        if (!rb) {
            st.drop_canvas();
            return std::unexpected(rb.error());
        }
        st.readback = *rb;
        st.framebuffer = canvas_framebuffer(vd, st.pipes.canvas_pass, st.canvas.view, canvas);
    }

    if (passes.size() > 1 && st.slots[0].image == VK_NULL_HANDLE) {
        static constexpr const char* kSlotLabels[3] = {"tarvine.offscreen.a", "tarvine.offscreen.b",
                                                       "tarvine.offscreen.c"};
        for (std::size_t i = 0; i < st.slots.size(); ++i) {
            auto slot = dev.create_image(canvas.width, canvas.height, VK_FORMAT_R8G8B8A8_UNORM,
                                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                                             VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                         kSlotLabels[i]);
            if (!slot) {
                st.drop_canvas();
                return std::unexpected(slot.error());
            }
            st.slots[i] = *slot;
            st.slot_framebuffers[i] = canvas_framebuffer(vd, st.pipes.clear_pass, st.slots[i].view, canvas);
        }
    }

    if (uses_accum && st.accum.image == VK_NULL_HANDLE) {
        auto accum = dev.create_image(canvas.width, canvas.height, VK_FORMAT_R16G16B16A16_SFLOAT,
                                      VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                                      "tarvine.motion_blur.accum");
        if (!accum) {
            st.drop_canvas();
            return std::unexpected(accum.error());
        }
        st.accum = *accum;
        st.accum_framebuffer = canvas_framebuffer(vd, st.pipes.accum_clear_pass, st.accum.view, canvas);
    }

    VkDeviceSize staging_size = 0;
    for (PendingCopy& c : copies) {
        c.staging_offset = staging_size;
        staging_size = align_up(staging_size + c.staged_bytes(), 16);
    }
    // LUT tables the cache does not hold yet, by name, with their texels.
    struct LutUpload {
        const LutRef* ref = nullptr;
        std::vector<std::uint8_t> texels;
        vk::Image image;
        VkDeviceSize offset = 0;
    };
    std::vector<LutUpload> lut_uploads;
    std::vector<int> lut_source(frame_luts.size(), -1);  // an upload, or -1: the cache
    for (std::size_t i = 0; i < frame_luts.size(); ++i) {
        const std::string& name = frame_luts[i]->name;
        if (st.luts.contains(name)) {
            continue;
        }
        const auto same = std::find_if(lut_uploads.begin(), lut_uploads.end(),
                                       [&](const LutUpload& u) { return u.ref->name == name; });
        if (same != lut_uploads.end()) {
            lut_source[i] = static_cast<int>(same - lut_uploads.begin());
            continue;
        }
        lut_source[i] = static_cast<int>(lut_uploads.size());
        LutUpload u;
        u.ref = frame_luts[i];
        u.texels = lut::texels(*u.ref->table);
        u.offset = staging_size;
        staging_size = align_up(staging_size + u.texels.size(), 16);
        lut_uploads.push_back(std::move(u));
    }
    if (!lut_uploads.empty() && st.luts.size() >= State::kLutCapacity) {
        // Every LUT of this frame is then among the uploads.
        std::fill(lut_source.begin(), lut_source.end(), -1);
        lut_uploads.clear();
        staging_size = 0;
        for (PendingCopy& c : copies) {
            staging_size = align_up(c.staging_offset + c.staged_bytes(), 16);
        }
        for (auto& [name, image] : st.luts) {
            dev.destroy(image);
        }
        st.luts.clear();
        for (std::size_t i = 0; i < frame_luts.size(); ++i) {
            const auto same = std::find_if(lut_uploads.begin(), lut_uploads.end(),
                                           [&](const LutUpload& u) { return u.ref->name == frame_luts[i]->name; });
            if (same != lut_uploads.end()) {
                lut_source[i] = static_cast<int>(same - lut_uploads.begin());
                continue;
            }
            lut_source[i] = static_cast<int>(lut_uploads.size());
            LutUpload u;
            u.ref = frame_luts[i];
            u.texels = lut::texels(*u.ref->table);
            u.offset = staging_size;
            staging_size = align_up(staging_size + u.texels.size(), 16);
            lut_uploads.push_back(std::move(u));
        }
    }
    VkDeviceSize uniform_size = 0;
    for (PlannedDraw& d : draws) {
        for (int i = 0; i < d.uniform_count; ++i) {
            d.uniform_offset[i] = uniform_size;
            uniform_size = align_up(uniform_size + d.uniforms[i].data.size() * sizeof(float), kUniformAlign);
        }
    }
    VkDeviceSize instance_size = 0;
    for (PlannedDraw& d : draws) {
        d.instance_offset = instance_size;
        instance_size = align_up(instance_size + d.instances.size() * sizeof(float), 16);
    }
    const auto grow = [&](vk::Buffer& buf, VkDeviceSize need, VkBufferUsageFlags usage,
                          const char* label) -> std::expected<void, CompositorError> {
        if (need == 0 || buf.size >= need) {
            return {};
        }
        dev.destroy(buf);
        auto b = dev.create_buffer(std::max<VkDeviceSize>(need, buf.size * 2), usage, false, label);
        if (!b) {
            return std::unexpected(b.error());
        }
        buf = *b;
        return {};
    };
    if (auto r = grow(st.staging, staging_size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, "tarvine.staging"); !r) {
        return r;
    }
    if (auto r = grow(st.uniforms, uniform_size, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, "tarvine.uniforms"); !r) {
        return r;
    }
    if (auto r = grow(st.instances, instance_size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, "tarvine.glyphs.instances"); !r) {
        return r;
    }
    if (st.pool == VK_NULL_HANDLE || st.pool_sets < draws.size()) {
        if (st.pool != VK_NULL_HANDLE) {
            vkDestroyDescriptorPool(vd, st.pool, nullptr);
        }
        st.pool_sets = std::max<std::uint32_t>(64, static_cast<std::uint32_t>(draws.size()) * 2);
        const VkDescriptorPoolSize sizes[3] = {{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 3 * st.pool_sets},
                                               {VK_DESCRIPTOR_TYPE_SAMPLER, 2 * st.pool_sets},
                                               {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2 * st.pool_sets}};
        VkDescriptorPoolCreateInfo dpci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        dpci.maxSets = st.pool_sets;
        dpci.poolSizeCount = 3;
        dpci.pPoolSizes = sizes;
        vkCreateDescriptorPool(vd, &dpci, nullptr, &st.pool);
    } else {
        vkResetDescriptorPool(vd, st.pool, 0);
    }

    // New atlases are made outside the upload pool: they outlive the frame.
    std::vector<bool> atlas_image(image_specs.size(), false);
    for (const NewAtlas& a : new_atlases) {
        atlas_image[static_cast<std::size_t>(a.image)] = true;
    }
    std::vector<vk::Image> made_atlases;  // in the order of `new_atlases` once all are made
    const auto drop_new_atlases = [&] {
        if (made_atlases.empty()) {  // failed while making them
            for (std::size_t i = 0; i < st.frame_images.size(); ++i) {
                if (atlas_image[i]) {
                    dev.destroy(st.frame_images[i]);
                }
            }
        }
        for (vk::Image& img : made_atlases) {
            dev.destroy(img);
        }
    };
    for (std::size_t i = 0; i < image_specs.size(); ++i) {
        const ImageSpec& spec = image_specs[i];
        auto img = atlas_image[i] ? dev.create_image(spec.w, spec.h, spec.format,
                                                     VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                                                     spec.label)
                                  : st.acquire_image(spec.w, spec.h, spec.format, spec.label);
        if (!img) {
            drop_new_atlases();
            st.release_frame();
            return std::unexpected(img.error());
        }
        st.frame_images.push_back(*img);
    }
    for (const NewAtlas& a : new_atlases) {
        made_atlases.push_back(st.frame_images[static_cast<std::size_t>(a.image)]);
    }
    const auto drop_uploads = [&] {
        for (LutUpload& u : lut_uploads) {
            dev.destroy(u.image);
        }
        drop_new_atlases();
    };
    for (LutUpload& u : lut_uploads) {
        const std::uint32_t n = u.ref->table->size;
        auto img = dev.create_image(n, n, VK_FORMAT_R8G8B8A8_UNORM,
                                    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "tarvine.lut3d", n);
        if (!img) {
            drop_uploads();
            st.release_frame();
            return std::unexpected(img.error());
        }
        u.image = *img;
        std::memcpy(static_cast<std::uint8_t*>(st.staging.mapped) + u.offset, u.texels.data(), u.texels.size());
    }
    std::vector<VkImageView> lut_views(frame_luts.size());
    for (std::size_t i = 0; i < frame_luts.size(); ++i) {
        lut_views[i] = lut_source[i] >= 0 ? lut_uploads[static_cast<std::size_t>(lut_source[i])].image.view
                                          : st.luts.at(frame_luts[i]->name).view;
    }
    for (const PendingCopy& c : copies) {
        auto* dst = static_cast<std::uint8_t*>(st.staging.mapped) + c.staging_offset;
        if (c.direct()) {
            std::memcpy(dst, c.src, c.src_stride * c.height);
        } else {
            for (std::uint32_t y = 0; y < c.height; ++y) {
                std::memcpy(dst + y * c.row_bytes, c.src + y * c.src_stride, c.row_bytes);
            }
        }
    }
    for (const PlannedDraw& d : draws) {
        if (!d.instances.empty()) {
            std::memcpy(static_cast<std::uint8_t*>(st.instances.mapped) + d.instance_offset, d.instances.data(),
                        d.instances.size() * sizeof(float));
        }
        for (int i = 0; i < d.uniform_count; ++i) {
            std::memcpy(static_cast<std::uint8_t*>(st.uniforms.mapped) + d.uniform_offset[i], d.uniforms[i].data.data(),
                        d.uniforms[i].data.size() * sizeof(float));
        }
    }

    // 3. Descriptor sets.
    std::vector<VkDescriptorSet> sets(draws.size());
    for (std::size_t n = 0; n < draws.size(); ++n) {
        const PlannedDraw& d = draws[n];
        VkDescriptorSetAllocateInfo dsai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        dsai.descriptorPool = st.pool;
        dsai.descriptorSetCount = 1;
        dsai.pSetLayouts = d.fx >= 0 ? &st.pipes.fx_set_layouts[vk::Pipelines::layout_of(d.fx)]
                                     : &st.pipes.set_layouts[d.pipeline];
        vkAllocateDescriptorSets(vd, &dsai, &sets[n]);
        std::vector<VkWriteDescriptorSet> writes;
        std::array<VkDescriptorImageInfo, 4> image_infos{};
        std::array<VkDescriptorBufferInfo, 2> buffer_infos{};
        std::uint32_t binding = 0;
        const auto write = [&](VkDescriptorType type, const VkDescriptorImageInfo* ii, const VkDescriptorBufferInfo* bi) {
            VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
            w.dstSet = sets[n];
            w.dstBinding = binding++;
            w.descriptorCount = 1;
            w.descriptorType = type;
            w.pImageInfo = ii;
            w.pBufferInfo = bi;
            writes.push_back(w);
        };
        int image_slots = 0;
        if (d.fx >= 0) {
            const auto view_of = [&](int input) {
                return input == kCanvasTarget  ? st.canvas.view
                       : input == kAccumTarget ? st.accum.view
                                               : st.slots[static_cast<std::size_t>(input)].view;
            };
            const vk::FxLayout fl = vk::Pipelines::layout_of(d.fx);
            image_infos[0] = {VK_NULL_HANDLE, view_of(d.inputs[0]), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            write(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_infos[0], nullptr);
            if (fl == vk::kTransitionLayout) {
                image_infos[1] = {VK_NULL_HANDLE, view_of(d.inputs[1]), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
                write(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_infos[1], nullptr);
            }
            image_infos[3] = {st.pipes.sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            write(VK_DESCRIPTOR_TYPE_SAMPLER, &image_infos[3], nullptr);
            if (fl == vk::kLutLayout) {
                image_infos[2] = {VK_NULL_HANDLE, lut_views[static_cast<std::size_t>(d.lut)],
                                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
                write(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_infos[2], nullptr);
                write(VK_DESCRIPTOR_TYPE_SAMPLER, &image_infos[3], nullptr);
            }
        } else if (d.pipeline == vk::kYuv || d.pipeline == vk::kYuvFx) {
            image_slots = 3;
        } else if (d.pipeline == vk::kRgba || d.pipeline == vk::kRgbaFx || d.pipeline == vk::kGlyphs) {
            image_slots = 1;
        }
        for (int i = 0; i < image_slots; ++i) {
            const VkImageView view = d.cached_view != VK_NULL_HANDLE
                                         ? d.cached_view
                                         : st.frame_images[static_cast<std::size_t>(d.images[i])].view;
            image_infos[static_cast<std::size_t>(i)] = {VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            write(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_infos[static_cast<std::size_t>(i)], nullptr);
        }
        if (image_slots > 0) {
            image_infos[3] = {st.pipes.sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            write(VK_DESCRIPTOR_TYPE_SAMPLER, &image_infos[3], nullptr);
        }
        for (int i = 0; i < d.uniform_count; ++i) {
            buffer_infos[static_cast<std::size_t>(i)] = {st.uniforms.buffer, d.uniform_offset[i],
                                                         d.uniforms[i].data.size() * sizeof(float)};
            write(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &buffer_infos[static_cast<std::size_t>(i)]);
        }
        vkUpdateDescriptorSets(vd, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    }

    // 4. Commands: uploads, the canvas pass, the copy into the readback buffer.
    VkCommandBuffer cb = st.cmd;
    vkResetCommandBuffer(cb, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &begin);
    if (!copies.empty()) {
        std::vector<VkImageMemoryBarrier> to_dst;
        std::vector<VkImageMemoryBarrier> to_read;
        for (const vk::Image& img : st.frame_images) {
            VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            b.image = img.image;
            b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            b.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            b.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            to_dst.push_back(b);
            b.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            b.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            b.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            b.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            to_read.push_back(b);
        }
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, static_cast<std::uint32_t>(to_dst.size()), to_dst.data());
        for (const PendingCopy& c : copies) {
            VkBufferImageCopy region{};
            region.bufferOffset = c.staging_offset;
            // Counted in texels: a decoder's padded rows are skipped by the copy.
            region.bufferRowLength = c.direct() ? static_cast<std::uint32_t>(c.src_stride / c.texel_bytes) : c.width;
            region.bufferImageHeight = c.height;
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {c.width, c.height, 1};
            vkCmdCopyBufferToImage(cb, st.staging.buffer, st.frame_images[c.image].image,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        }
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                             0, nullptr, static_cast<std::uint32_t>(to_read.size()), to_read.data());
    }

    if (!lut_uploads.empty()) {
        std::vector<VkImageMemoryBarrier> to_dst;
        std::vector<VkImageMemoryBarrier> to_read;
        for (const LutUpload& u : lut_uploads) {
            VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            b.image = u.image.image;
            b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            b.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            b.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            to_dst.push_back(b);
            b.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
            b.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            b.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            b.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            to_read.push_back(b);
        }
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                             nullptr, static_cast<std::uint32_t>(to_dst.size()), to_dst.data());
        for (const LutUpload& u : lut_uploads) {
            const std::uint32_t n = u.ref->table->size;
            VkBufferImageCopy region{};
            region.bufferOffset = u.offset;
            region.bufferRowLength = n;
            region.bufferImageHeight = n;
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {n, n, n};
            vkCmdCopyBufferToImage(cb, st.staging.buffer, u.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                   &region);
        }
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr,
                             0, nullptr, static_cast<std::uint32_t>(to_read.size()), to_read.data());
    }

    VkClearValue clear{};
    clear.color.float32[0] = canvas.background.r / 255.0F;
    clear.color.float32[1] = canvas.background.g / 255.0F;
    clear.color.float32[2] = canvas.background.b / 255.0F;
    clear.color.float32[3] = canvas.background.a / 255.0F;
    // Each pass samples what the passes before it wrote: every image is moved
    // into the layout its next use needs, behind a barrier.
    VkImageLayout canvas_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    std::array<VkImageLayout, 3> slot_layouts{VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_UNDEFINED,
                                              VK_IMAGE_LAYOUT_UNDEFINED};
    VkImageLayout accum_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    const auto move_to = [&](int dest, VkImageLayout layout, bool discard) {
        VkImageLayout& current = dest == kCanvasTarget  ? canvas_layout
                                 : dest == kAccumTarget ? accum_layout
                                                          : slot_layouts[static_cast<std::size_t>(dest)];
        if (current == layout && layout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
            return;
        }
        VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = dest == kCanvasTarget  ? st.canvas.image
                  : dest == kAccumTarget ? st.accum.image
                                           : st.slots[static_cast<std::size_t>(dest)].image;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        b.oldLayout = discard ? VK_IMAGE_LAYOUT_UNDEFINED : current;
        b.newLayout = layout;
        b.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
        b.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                          VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT;
        const VkPipelineStageFlags stages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                            VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT;
        vkCmdPipelineBarrier(cb, stages, stages, 0, 0, nullptr, 0, nullptr, 1, &b);
        current = layout;
    };
    // A negative height keeps clip-space y pointing up, as the placement
    // formulas expect.
    const VkViewport viewport{0.0F, ch, cw, -ch, 0.0F, 1.0F};
    const VkRect2D scissor{{0, 0}, {canvas.width, canvas.height}};
    const VkClearValue transparent{};
    for (const PassPlan& pass : passes) {
        if (pass.fx >= 0) {
            for (int input : draws[layer_count + static_cast<std::size_t>(pass.fx)].inputs) {
                if (input >= kCanvasTarget || input == kAccumTarget) {
                    move_to(input, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false);
                }
            }
        }
        move_to(pass.target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, pass.clear);
        VkRenderPassBeginInfo rpbi{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
        if (pass.target == kAccumTarget) {
            rpbi.renderPass = pass.clear ? st.pipes.accum_clear_pass : st.pipes.accum_load_pass;
            rpbi.framebuffer = st.accum_framebuffer;
        } else {
            rpbi.renderPass = pass.clear ? st.pipes.clear_pass : st.pipes.load_pass;
            rpbi.framebuffer = pass.target == kCanvasTarget
                                   ? st.framebuffer
                                   : st.slot_framebuffers[static_cast<std::size_t>(pass.target)];
        }
        rpbi.renderArea = {{0, 0}, {canvas.width, canvas.height}};
        rpbi.clearValueCount = 1;
        rpbi.pClearValues = pass.target == kCanvasTarget ? &clear : &transparent;
        vkCmdBeginRenderPass(cb, &rpbi, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdSetViewport(cb, 0, 1, &viewport);
        vkCmdSetScissor(cb, 0, 1, &scissor);
        const auto draw = [&](std::size_t n) {
            const PlannedDraw& d = draws[n];
            if (d.fx >= 0) {
                vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, st.pipes.fx[static_cast<std::size_t>(d.fx)]);
                vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                        st.pipes.fx_layouts[vk::Pipelines::layout_of(d.fx)], 0, 1, &sets[n], 0,
                                        nullptr);
            } else {
                vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, st.pipes.get(d.pipeline, d.graded, d.i420));
                vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, st.pipes.layouts[d.pipeline], 0, 1,
                                        &sets[n], 0, nullptr);
            }
            if (d.fx < 0 && d.pipeline == vk::kGlyphs) {
                vkCmdBindVertexBuffers(cb, 0, 1, &st.instances.buffer, &d.instance_offset);
            }
            vkCmdDraw(cb, 6, d.fx < 0 ? d.instance_count : 1, 0, 0);
        };
        for (std::size_t n : pass.layers) {
            draw(n);
        }
        if (pass.fx >= 0) {
            draw(layer_count + static_cast<std::size_t>(pass.fx));
        }
        vkCmdEndRenderPass(cb);
    }
    move_to(kCanvasTarget, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false);

    VkBufferImageCopy back{};
    back.bufferRowLength = static_cast<std::uint32_t>(st.pitch / 4);
    back.bufferImageHeight = canvas.height;
    back.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    back.imageExtent = {canvas.width, canvas.height, 1};
    vkCmdCopyImageToBuffer(cb, st.canvas.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, st.readback.buffer, 1, &back);
    VkBufferMemoryBarrier host{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    host.srcQueueFamilyIndex = host.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    host.buffer = st.readback.buffer;
    host.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1, &host, 0,
                         nullptr);
    vkEndCommandBuffer(cb);

    // 5. Submit, wait without a time limit, read back.
    vkResetFences(vd, 1, &st.fence);
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.commandBufferCount = 1;
    si.pCommandBuffers = &cb;
    VkResult r = vkQueueSubmit(dev.queue, 1, &si, st.fence);
    if (r == VK_SUCCESS) {
        r = vkWaitForFences(vd, 1, &st.fence, VK_TRUE, UINT64_MAX);
    }
    st.release_frame();
    if (r != VK_SUCCESS) {
        drop_uploads();
        st.drop_canvas();
        return std::unexpected(CompositorError{CompositorError::BufferMap{}});
    }
    if (!st.readback.coherent) {
        VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
        range.memory = st.readback.memory;
        range.size = VK_WHOLE_SIZE;
        vkInvalidateMappedMemoryRanges(vd, 1, &range);
    }
    for (LutUpload& u : lut_uploads) {
        st.luts.emplace(u.ref->name, u.image);
    }
    for (std::size_t i = 0; i < new_atlases.size(); ++i) {
        NewAtlas& a = new_atlases[i];
        if (st.atlases.size() > 31) {
            for (auto& [key, old] : st.atlases) {
                dev.destroy(old.image);
            }
            st.atlases.clear();
        }
        if (auto old = st.atlases.find(a.key); old != st.atlases.end()) {
            dev.destroy(old->second.image);
        }
        st.atlases[a.key] = State::GlyphAtlas{made_atlases[i], std::move(a.packed.uv_rects), a.glyph_count};
        ++st.atlas_builds;
    }
    std::span<std::uint8_t> out = target.prepare(canvas.width, canvas.height);
    const std::size_t row = std::size_t{canvas.width} * 4;
    const auto* src = static_cast<const std::uint8_t*>(st.readback.mapped);
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
        std::memcpy(out.data() + y * row, src + y * st.pitch, row);
    }
    return {};
}

}  // namespace tarvine::compositor
