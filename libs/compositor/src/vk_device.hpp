#pragma once

// The Vulkan device and the small resource helpers the compositor builds on.
// Internal to the compositor: nothing outside it sees a Vulkan type.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <expected>
#include <string>

#include "tarvine/compositor/error.hpp"

namespace tarvine::compositor::vk {

struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;
    bool coherent = true;
};

struct Image {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class Device {
public:
    // A non-CPU device first; any device (lavapipe) when there is none.
    static std::expected<Device*, CompositorError> open();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    VkPhysicalDeviceProperties props{};
    bool nv12_feature = false;

    void label(VkObjectType type, std::uint64_t handle, const char* name) const;

    std::expected<Buffer, CompositorError> create_buffer(VkDeviceSize size, VkBufferUsageFlags usage,
                                                         bool readback, const char* name) const;
    // A depth above 0 makes a 3-D image of that depth.
    std::expected<Image, CompositorError> create_image(std::uint32_t w, std::uint32_t h, VkFormat format,
                                                       VkImageUsageFlags usage, const char* name,
                                                       std::uint32_t depth = 0) const;
    void destroy(Buffer& b) const;
    void destroy(Image& i) const;

private:
    Device() = default;
    std::expected<std::uint32_t, CompositorError> memory_type(std::uint32_t bits, VkMemoryPropertyFlags need,
                                                              VkMemoryPropertyFlags prefer) const;

    VkInstance instance_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties memory_{};
    PFN_vkSetDebugUtilsObjectNameEXT set_name_ = nullptr;
};

// "VK_ERROR_DEVICE_LOST" and the like, for messages.
std::string result_name(VkResult r);

}  // namespace tarvine::compositor::vk
