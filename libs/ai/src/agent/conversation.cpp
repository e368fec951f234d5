#include "tarvine/ai/agent/conversation.hpp"

#include "tarvine/ai/base64.hpp"

namespace tarvine::ai {

ImageBytes make_image_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

std::string image_data_url(const ImageAttachment& image) {
    std::string out = "data:" + image.media_type + ";base64,";
    if (image.data) out += base64_encode(std::span<const std::uint8_t>(*image.data));
    return out;
}

}  // namespace tarvine::ai
