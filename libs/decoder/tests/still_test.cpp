#include "tarvine/decoder/still.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace decoder = tarvine::decoder;
using decoder::StillFormat;
using tarvine::core::MediaError;

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(StillSniff, RecognisesEachContainerFromItsLeadingBytes) {
    struct Case {
        std::string bytes;
        std::optional<StillFormat> expected;
    };
    const Case cases[] = {
        {"\x89PNG\r\n\x1a\n", StillFormat::Png},
        {"\x89PNG\r\n\x1a", std::nullopt},
        {"\xFF\xD8\xFF", StillFormat::Jpeg},
        {"\xFF\xD8", std::nullopt},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), StillFormat::WebP},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
        {"GIF89a", StillFormat::Gif},
        {"GIF87a", StillFormat::Gif},
        {std::string("II\x2A\0", 4), StillFormat::Tiff},
        {std::string("MM\0\x2A", 4), StillFormat::Tiff},
        {"BM", StillFormat::Bmp},
        {"B", std::nullopt},
        {"", std::nullopt},
        {std::string("\0\0\0\x1C" "ftypavif", 12), StillFormat::Heif},
        {std::string("\0\0\0\x1C" "ftypheic", 12), StillFormat::Heif},
        {std::string("\0\0\0\x1C" "ftypmp42", 12), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoder::sniff_still_format(bytes_of(c.bytes)), c.expected) << testing::PrintToString(c.bytes);
    }
}

struct PngSpec {
    std::uint32_t width = 2;
    std::uint32_t height = 2;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGBA;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    Bytes rows;  // packed rows as libpng takes them
};

Bytes write_png(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    const std::size_t stride = s.rows.size() / s.height;
    for (std::uint32_t y = 0; y < s.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(s.rows.data() + stride * y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes write_jpeg(const Bytes& pixels, int w, int h, int pixel_format, int subsamp) {
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, pixels.data(), w, 0, h, pixel_format, &buf, &size, subsamp, 95, 0);
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(tj);
    Bytes out(buf, buf + size);
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

TEST(StillDecode, PngLayoutsBecomeStraightRgba) {
    struct Case {
        const char* name;
        PngSpec spec;
        Bytes expected;  // first pixel
    };
    const Case cases[] = {
        // 16-bit samples keep their high bytes.
        {"rgba16",
         {.width = 1, .height = 1, .bit_depth = 16, .color_type = PNG_COLOR_TYPE_RGBA,
          .rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
         {0x12, 0x56, 0x9A, 0xDE}},
        // A 4-bit palette with a transparency chunk gains the palette's alpha.
        {"palette4+trns",
         {.width = 2, .height = 1, .bit_depth = 4, .color_type = PNG_COLOR_TYPE_PALETTE,
          .palette = {{10, 20, 30}, {200, 100, 50}}, .trns = {255, 64}, .rows = {0x10}},
         {200, 100, 50, 64}},
        {"grey", {.width = 1, .height = 1, .color_type = PNG_COLOR_TYPE_GRAY, .rows = {77}}, {77, 77, 77, 255}},
        {"grey+alpha", {.width = 1, .height = 1, .color_type = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = {77, 9}},
         {77, 77, 77, 9}},
        {"rgb", {.width = 1, .height = 1, .color_type = PNG_COLOR_TYPE_RGB, .rows = {1, 2, 3}}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        auto img = decoder::decode_image_bytes(write_png(c.spec));
        ASSERT_TRUE(img.has_value()) << c.name << ": " << img.error().message();
        EXPECT_EQ(img->width, c.spec.width) << c.name;
        ASSERT_EQ(img->data.size(), std::size_t{c.spec.width} * c.spec.height * 4) << c.name;
        EXPECT_EQ(Bytes(img->data.begin(), img->data.begin() + 4), c.expected) << c.name;
    }
}

// A valid 1x1 PNG whose header claims another size, with its CRC mended.
Bytes png_claiming(std::uint32_t w, std::uint32_t h) {
    Bytes b = write_png({.width = 1, .height = 1, .color_type = PNG_COLOR_TYPE_GRAY, .rows = {0}});
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, b.data() + 12, 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return b;
}

TEST(StillDecode, HugeHeadersAreRefusedBeforeAllocating) {
    struct Case {
        std::uint32_t w, h;
    };
    for (const Case c : {Case{100000, 100000}, Case{16385, 1}, Case{16384, 4097}}) {
        auto img = decoder::decode_image_bytes(png_claiming(c.w, c.h));
        ASSERT_FALSE(img.has_value());
        EXPECT_EQ(img.error(),
                  (MediaError{MediaError::Kind::Decode,
                              "embedded image: image is " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                                  ", larger than the decode limit (16384 px a side, 67108864 pixels)"}));
    }
}

TEST(StillDecode, JpegGreyDecodesCmykIsRefused) {
    const auto grey = decoder::decode_image_bytes(write_jpeg(Bytes(16 * 16, 120), 16, 16, TJPF_GRAY, TJSAMP_GRAY));
    ASSERT_TRUE(grey.has_value()) << grey.error().message();
    EXPECT_EQ(grey->width, 16U);
    for (std::size_t i = 0; i < grey->data.size(); i += 4) {
        ASSERT_NEAR(grey->data[i], 120, 2);
        ASSERT_EQ(grey->data[i], grey->data[i + 1]);
        ASSERT_EQ(grey->data[i], grey->data[i + 2]);
        ASSERT_EQ(grey->data[i + 3], 255);
    }
    const auto cmyk = decoder::decode_image_bytes(write_jpeg(Bytes(16 * 16 * 4, 60), 16, 16, TJPF_CMYK, TJSAMP_444));
    ASSERT_FALSE(cmyk.has_value());
    EXPECT_EQ(cmyk.error(), (MediaError{MediaError::Kind::Unsupported,
                                        "embedded image: jpeg decoded to unsupported colorspace Some(CMYK)"}));
}

class StillFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tarvine-still-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path put(const std::string& name, const Bytes& b) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                            static_cast<std::streamsize>(b.size()));
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(StillFiles, FilesLoadProbeOrAreRefusedByName) {
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 1, 2, 3, 4, 5, 6};
    const fs::path png = put("a.png", write_png({.width = 3, .height = 2, .color_type = PNG_COLOR_TYPE_RGB, .rows = rgb}));
    const fs::path jpg = put("b.jpg", write_jpeg(Bytes(40 * 30 * 3, 200), 40, 30, TJPF_RGB, TJSAMP_420));
    const fs::path gif = put("c.gif", bytes_of("GIF89a\x01\0\x01\0\0\0\0;"));
    const fs::path txt = put("d.png", bytes_of("not a picture at all"));

    auto img = decoder::load_still(png);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    EXPECT_EQ(img->width, 3U);
    EXPECT_EQ(img->height, 2U);
    EXPECT_EQ(Bytes(img->data.begin() + 12, img->data.begin() + 16), (Bytes{9, 9, 9, 255}));

    EXPECT_EQ(decoder::probe_still(png), (std::pair{3U, 2U}));
    EXPECT_EQ(decoder::probe_still(jpg), (std::pair{40U, 30U}));
    auto jpeg = decoder::load_still(jpg);
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->data.size(), 40U * 30U * 4U);

    const MediaError gif_refusal{MediaError::Kind::Unsupported,
                                 gif.string() + ": no portable decoder for Gif stills on this platform"};
    EXPECT_EQ(decoder::load_still(gif).error(), gif_refusal);
    EXPECT_EQ(decoder::probe_still(gif).error(), gif_refusal);
    EXPECT_EQ(decoder::load_still(txt).error(),
              (MediaError{MediaError::Kind::Open, txt.string() + ": not a recognized still image"}));
    EXPECT_EQ(decoder::load_still(dir_ / "gone.png").error(),
              (MediaError{MediaError::Kind::Open, (dir_ / "gone.png").string() + ": not a recognized still image"}));

    // A truncated PNG opens but its pixels are missing.
    Bytes cut = write_png({.width = 3, .height = 2, .color_type = PNG_COLOR_TYPE_RGB, .rows = rgb});
    cut.resize(cut.size() - 20);
    auto broken = decoder::load_still(put("cut.png", cut));
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, MediaError::Kind::Decode);
    EXPECT_TRUE(broken.error().detail.starts_with((dir_ / "cut.png").string() + ": ")) << broken.error().detail;
}

}  // namespace
