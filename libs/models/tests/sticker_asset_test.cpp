#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/sticker_asset.hpp"

using namespace tarvine::models;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Format { Png, Apng, Gif, Unknown };

struct Decoded {
    Format format = Format::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t frames = 0;
    std::vector<Bytes> frame_data;  // each frame's pixels as the format stores them
    std::string error;
};

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The default image through libpng: size, 8-bit RGBA, every row decodes.
void decode_png_default_image(std::span<const std::uint8_t> image, Decoded& d) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, image.data(), image.size())) {
        d.error = img.message;
        return;
    }
    EXPECT_EQ(img.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    EXPECT_EQ(img.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    EXPECT_EQ(img.format & PNG_FORMAT_FLAG_LINEAR, 0u);  // 8 bits per channel
    d.width = img.width;
    d.height = img.height;
    img.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        d.error = img.message;
        return;
    }
    // Transparent corners, something opaque in the middle: a real picture.
    EXPECT_EQ(pixels[3], 0);
    const std::size_t centre = (std::size_t{d.height} / 2 * d.width + d.width / 2) * 4;
    EXPECT_EQ(pixels[centre + 3], 255);
    d.frame_data.push_back(std::move(pixels));
}

// Animation chunks of an APNG: libpng here has no animation support, so the
// frames are walked chunk by chunk and each one inflated with zlib.
void decode_apng_frames(std::span<const std::uint8_t> image, Decoded& d) {
    std::size_t pos = 8;
    std::size_t declared = 0;
    std::uint32_t next_sequence = 0;
    bool first_chunk = true;
    Bytes pending;
    auto flush = [&] {
        if (pending.empty()) return;
        Bytes raw(std::size_t{d.height} * (1 + std::size_t{d.width} * 4));
        uLongf size = raw.size();
        EXPECT_EQ(uncompress(raw.data(), &size, pending.data(), pending.size()), Z_OK);
        EXPECT_EQ(size, raw.size());
        d.frame_data.push_back(std::move(raw));
        pending.clear();
    };
    while (pos + 12 <= image.size()) {
        const std::uint32_t len = be32(&image[pos]);
        ASSERT_LE(pos + 12 + len, image.size());
        const std::string type(reinterpret_cast<const char*>(&image[pos + 4]), 4);
        const std::uint8_t* body = &image[pos + 8];
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), &image[pos + 4], len + 4);
        EXPECT_EQ(be32(body + len), crc) << type;
        if (first_chunk) {
            EXPECT_EQ(type, "IHDR");
        } else if (type == "acTL") {
            declared = be32(body);
            EXPECT_EQ(be32(body + 4), 0u);  // loops forever
        } else if (type == "fcTL") {
            flush();
            EXPECT_EQ(be32(body), next_sequence++);
            EXPECT_EQ(be32(body + 4), d.width);
            EXPECT_EQ(be32(body + 8), d.height);
            EXPECT_EQ(be32(body + 12), 0u);
            EXPECT_EQ(be32(body + 16), 0u);
            ++d.frames;
        } else if (type == "IDAT") {
            pending.insert(pending.end(), body, body + len);
        } else if (type == "fdAT") {
            EXPECT_EQ(be32(body), next_sequence++);
            pending.insert(pending.end(), body + 4, body + len);
        }
        // The animation control must follow the header directly.
        if (!first_chunk && declared == 0) ADD_FAILURE() << "no acTL after IHDR, found " << type;
        first_chunk = false;
        pos += 12 + len;
        if (type == "IEND") break;
    }
    flush();
    EXPECT_EQ(pos, image.size());
    EXPECT_EQ(declared, d.frames);
}

bool has_chunk(std::span<const std::uint8_t> image, std::string_view type) {
    for (std::size_t pos = 8; pos + 12 <= image.size();) {
        if (std::string_view(reinterpret_cast<const char*>(&image[pos + 4]), 4) == type) return true;
        pos += 12 + be32(&image[pos]);
    }
    return false;
}

void decode_gif(std::span<const std::uint8_t> image, Decoded& d) {
    struct Reader {
        std::span<const std::uint8_t> data;
        std::size_t pos = 0;
    } reader{image};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &reader,
        [](GifFileType* g, GifByteType* out, int n) {
            auto* r = static_cast<Reader*>(g->UserData);
            const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), r->data.size() - r->pos);
            std::memcpy(out, r->data.data() + r->pos, take);
            r->pos += take;
            return static_cast<int>(take);
        },
        &error);
    if (gif == nullptr) {
        d.error = GifErrorString(error);
        return;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        d.error = GifErrorString(gif->Error);
    } else {
        d.width = static_cast<std::uint32_t>(gif->SWidth);
        d.height = static_cast<std::uint32_t>(gif->SHeight);
        d.frames = static_cast<std::size_t>(gif->ImageCount);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& s = gif->SavedImages[i];
            EXPECT_EQ(s.ImageDesc.Width, gif->SWidth);
            EXPECT_EQ(s.ImageDesc.Height, gif->SHeight);
            GraphicsControlBlock gcb{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
            EXPECT_GT(gcb.DelayTime, 0);
            const auto n = static_cast<std::size_t>(s.ImageDesc.Width) * static_cast<std::size_t>(s.ImageDesc.Height);
            d.frame_data.emplace_back(s.RasterBits, s.RasterBits + n);
            // The transparent index surrounds an opaque picture.
            EXPECT_EQ(d.frame_data.back().front(), gcb.TransparentColor);
            EXPECT_NE(d.frame_data.back()[n / 2 + static_cast<std::size_t>(s.ImageDesc.Width) / 2],
                      gcb.TransparentColor);
        }
    }
    DGifCloseFile(gif, &error);
}

Decoded decode(std::span<const std::uint8_t> image) {
    Decoded d;
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) {
        d.format = has_chunk(image, "acTL") ? Format::Apng : Format::Png;
        decode_png_default_image(image, d);
        if (d.format == Format::Apng) {
            d.frame_data.clear();
            decode_apng_frames(image, d);
        } else {
            d.frames = d.error.empty() ? 1 : 0;
        }
    } else if (image.size() >= 6 && std::memcmp(image.data(), "GIF89a", 6) == 0) {
        d.format = Format::Gif;
        decode_gif(image, d);
    }
    return d;
}

}  // namespace

TEST(StickerAsset, CatalogueInLibraryOrder) {
    struct Row {
        const char* name;
        const char* label;
        Format format;
        std::uint32_t size;
        bool animated;
    };
    const Row want[] = {
        {"heart", "Heart", Format::Png, 256, false},
        {"star", "Star", Format::Png, 256, false},
        {"smiley", "Smiley", Format::Png, 256, false},
        {"bolt", "Lightning Bolt", Format::Png, 256, false},
        {"bubble", "Speech Bubble", Format::Png, 256, false},
        {"flower", "Flower", Format::Png, 256, false},
        {"star_spin", "Spinning Star", Format::Gif, 128, true},
        {"heart_beat", "Beating Heart", Format::Apng, 128, true},
    };
    ASSERT_EQ(sticker_assets().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const StickerAsset& s = sticker_assets()[i];
        EXPECT_EQ(s.name, want[i].name);
        EXPECT_EQ(s.label, want[i].label);
        EXPECT_EQ(s.width, want[i].size) << s.name;
        EXPECT_EQ(s.height, want[i].size) << s.name;
        EXPECT_EQ(s.animated, want[i].animated) << s.name;
        EXPECT_EQ(decode(s.image).format, want[i].format) << s.name;
    }
}

TEST(StickerAsset, EveryImageDecodesToItsStatedSizeAndFrames) {
    for (const StickerAsset& s : sticker_assets()) {
        SCOPED_TRACE(std::string(s.name));
        const Decoded d = decode(s.image);
        ASSERT_TRUE(d.error.empty()) << d.error;
        EXPECT_EQ(d.width, s.width);
        EXPECT_EQ(d.height, s.height);
        ASSERT_EQ(d.frame_data.size(), d.frames);
        if (s.animated) {
            EXPECT_GT(d.frames, 1u);
            // The frames really move.
            EXPECT_NE(d.frame_data[0], d.frame_data[1]);
        } else {
            EXPECT_EQ(d.frames, 1u);
        }
    }
}

TEST(StickerAsset, LookupIsExactAndCaseSensitive) {
    for (const StickerAsset& s : sticker_assets()) {
        const std::string copy(s.name);  // matched by bytes, not by address
        EXPECT_EQ(sticker_asset(copy), &s);
    }
    std::set<std::string_view> names;
    for (const StickerAsset& s : sticker_assets()) EXPECT_TRUE(names.insert(s.name).second) << s.name;

    EXPECT_NE(sticker_asset("star"), sticker_asset("star_spin"));
    for (std::string_view name : {"", "Star", "Heart", "heart ", " heart", "hear", "HEART", "star_", "sticker:bolt",
                                  "Lightning Bolt"}) {
        EXPECT_EQ(sticker_asset(name), nullptr) << "'" << name << "'";
    }
    EXPECT_EQ(sticker_asset(std::string_view("bolt\0", 5)), nullptr);
}
