#include "vk_device.hpp"

#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tarvine::compositor::vk {
namespace {

CompositorError no_adapter(std::string d) { return {CompositorError::NoAdapter{std::move(d)}}; }
CompositorError device_request(std::string d) { return {CompositorError::DeviceRequest{std::move(d)}}; }

bool has_extension(const std::vector<VkExtensionProperties>& list, const char* name) {
    for (const auto& e : list) {
        if (std::strcmp(e.extensionName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The first device with a graphics queue, skipping CPU devices on the first
// attempt.
bool pick(const std::vector<VkPhysicalDevice>& devices, bool allow_cpu, VkPhysicalDevice& out,
          std::uint32_t& family) {
    for (VkPhysicalDevice d : devices) {
        VkPhysicalDeviceProperties p;
        vkGetPhysicalDeviceProperties(d, &p);
        if (p.apiVersion < VK_API_VERSION_1_2 || (!allow_cpu && p.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU)) {
            continue;
        }
        std::uint32_t n = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(d, &n, nullptr);
        std::vector<VkQueueFamilyProperties> q(n);
        vkGetPhysicalDeviceQueueFamilyProperties(d, &n, q.data());
        for (std::uint32_t i = 0; i < n; ++i) {
            if ((q[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0) {
                out = d;
                family = i;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::string result_name(VkResult r) {
    switch (r) {
        case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
        case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
        case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
        case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
        case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
        case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
        case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
        case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
        default: return fmt::format("VkResult {}", static_cast<int>(r));
    }
}

std::expected<Device*, CompositorError> Device::open() {
    std::unique_ptr<Device> dev(new Device());

    std::uint32_t n_ext = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &n_ext, nullptr);
    std::vector<VkExtensionProperties> exts(n_ext);
    vkEnumerateInstanceExtensionProperties(nullptr, &n_ext, exts.data());
    std::vector<const char*> enabled;
    const bool debug_utils = has_extension(exts, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (debug_utils) {
        enabled.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "tarvine";
    app.pEngineName = "tarvine-compositor";
    app.apiVersion = VK_API_VERSION_1_2;
    VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    ici.pApplicationInfo = &app;
    ici.enabledExtensionCount = static_cast<std::uint32_t>(enabled.size());
    ici.ppEnabledExtensionNames = enabled.data();
    if (VkResult r = vkCreateInstance(&ici, nullptr, &dev->instance_); r != VK_SUCCESS) {
        return std::unexpected(no_adapter("cannot create a Vulkan instance: " + result_name(r)));
    }
    if (debug_utils) {
        dev->set_name_ = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(dev->instance_, "vkSetDebugUtilsObjectNameEXT"));
    }

    std::uint32_t n_dev = 0;
    vkEnumeratePhysicalDevices(dev->instance_, &n_dev, nullptr);
    std::vector<VkPhysicalDevice> devices(n_dev);
    vkEnumeratePhysicalDevices(dev->instance_, &n_dev, devices.data());
    if (!pick(devices, false, dev->physical_, dev->queue_family) &&
        !pick(devices, true, dev->physical_, dev->queue_family)) {
        return std::unexpected(no_adapter(fmt::format("no Vulkan 1.2 device with a graphics queue among {}", n_dev)));
    }
    vkGetPhysicalDeviceProperties(dev->physical_, &dev->props);
    vkGetPhysicalDeviceMemoryProperties(dev->physical_, &dev->memory_);

    // The NV12 sampler feature is only wanted by the zero-copy import; ask
    // for it exactly when the device offers it.
    VkPhysicalDeviceVulkan11Features offered11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    VkPhysicalDeviceFeatures2 offered{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    offered.pNext = &offered11;
    vkGetPhysicalDeviceFeatures2(dev->physical_, &offered);
    VkPhysicalDeviceVulkan11Features want11{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES};
    want11.samplerYcbcrConversion = offered11.samplerYcbcrConversion;
    dev->nv12_feature = offered11.samplerYcbcrConversion == VK_TRUE;

    const float priority = 1.0F;
    VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    qci.queueFamilyIndex = dev->queue_family;
    qci.queueCount = 1;
    qci.pQueuePriorities = &priority;
    VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    dci.pNext = &want11;
    dci.queueCreateInfoCount = 1;
    dci.pQueueCreateInfos = &qci;
    if (VkResult r = vkCreateDevice(dev->physical_, &dci, nullptr, &dev->device); r != VK_SUCCESS) {
        return std::unexpected(device_request(fmt::format("{}: {}", dev->props.deviceName, result_name(r))));
    }
    vkGetDeviceQueue(dev->device, dev->queue_family, 0, &dev->queue);
    dev->label(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<std::uint64_t>(dev->device), "tarvine-compositor");
    return dev.release();
}

Device::~Device() {
    if (device != VK_NULL_HANDLE) {
        vkDestroyDevice(device, nullptr);
    }
    if (instance_ != VK_NULL_HANDLE) {
        vkDestroyInstance(instance_, nullptr);
    }
}

void Device::label(VkObjectType type, std::uint64_t handle, const char* name) const {
    if (set_name_ == nullptr || device == VK_NULL_HANDLE) {
        return;
    }
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = type;
    info.objectHandle = handle;
    info.pObjectName = name;
    set_name_(device, &info);
}

std::expected<std::uint32_t, CompositorError> Device::memory_type(std::uint32_t bits, VkMemoryPropertyFlags need,
                                                                  VkMemoryPropertyFlags prefer) const {
    for (int pass = 0; pass < 2; ++pass) {
        const VkMemoryPropertyFlags want = pass == 0 ? (need | prefer) : need;
        for (std::uint32_t i = 0; i < memory_.memoryTypeCount; ++i) {
            if ((bits & (1U << i)) != 0 && (memory_.memoryTypes[i].propertyFlags & want) == want) {
                return i;
            }
        }
    }
    return std::unexpected(device_request("no suitable memory type"));
}

std::expected<Buffer, CompositorError> Device::create_buffer(VkDeviceSize size, VkBufferUsageFlags usage,
                                                             bool readback, const char* name) const {
    Buffer b;
    b.size = size;
    VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bci.size = size;
    bci.usage = usage;
    bci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (VkResult r = vkCreateBuffer(device, &bci, nullptr, &b.buffer); r != VK_SUCCESS) {
        return std::unexpected(device_request(fmt::format("buffer {}: {}", name, result_name(r))));
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device, b.buffer, &req);
    // Readback wants host-cached memory (fast CPU reads); uploads want
    // coherent memory so that writes need no flush.
    auto type = memory_type(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT,
                            readback ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT : VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!type) {
        vkDestroyBuffer(device, b.buffer, nullptr);
        return std::unexpected(type.error());
    }
    b.coherent = (memory_.memoryTypes[*type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = *type;
    if (VkResult r = vkAllocateMemory(device, &mai, nullptr, &b.memory); r != VK_SUCCESS) {
        vkDestroyBuffer(device, b.buffer, nullptr);
        return std::unexpected(device_request(fmt::format("memory for {}: {}", name, result_name(r))));
    }
    vkBindBufferMemory(device, b.buffer, b.memory, 0);
    vkMapMemory(device, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped);
    label(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(b.buffer), name);
    return b;
}

std::expected<Image, CompositorError> Device::create_image(std::uint32_t w, std::uint32_t h, VkFormat format,
                                                           VkImageUsageFlags usage, const char* name,
                                                           std::uint32_t depth) const {
    Image img;
    img.width = w;
    img.height = h;
    VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    ici.imageType = depth > 0 ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
    ici.format = format;
    ici.extent = {w, h, depth > 0 ? depth : 1};
    ici.mipLevels = 1;
    ici.arrayLayers = 1;
    ici.samples = VK_SAMPLE_COUNT_1_BIT;
    ici.tiling = VK_IMAGE_TILING_OPTIMAL;
    ici.usage = usage;
    ici.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (VkResult r = vkCreateImage(device, &ici, nullptr, &img.image); r != VK_SUCCESS) {
        return std::unexpected(device_request(fmt::format("image {}: {}", name, result_name(r))));
    }
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device, img.image, &req);
    auto type = memory_type(req.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = type.value_or(0);
    if (VkResult r = vkAllocateMemory(device, &mai, nullptr, &img.memory); !type || r != VK_SUCCESS) {
        vkDestroyImage(device, img.image, nullptr);
        return std::unexpected(device_request(fmt::format("memory for {}: {}", name, result_name(r))));
    }
    vkBindImageMemory(device, img.image, img.memory, 0);
    VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    vci.image = img.image;
    vci.viewType = depth > 0 ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
    vci.format = format;
    vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCreateImageView(device, &vci, nullptr, &img.view);
    label(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(img.image), name);
    return img;
}

void Device::destroy(Buffer& b) const {
    if (b.buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(device, b.buffer, nullptr);
    }
    if (b.memory != VK_NULL_HANDLE) {
        vkFreeMemory(device, b.memory, nullptr);
    }
    b = Buffer{};
}

void Device::destroy(Image& i) const {
    if (i.view != VK_NULL_HANDLE) {
        vkDestroyImageView(device, i.view, nullptr);
    }
    if (i.image != VK_NULL_HANDLE) {
        vkDestroyImage(device, i.image, nullptr);
    }
    if (i.memory != VK_NULL_HANDLE) {
        vkFreeMemory(device, i.memory, nullptr);
    }
    i = Image{};
}

}  // namespace tarvine::compositor::vk
