#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tarvine/render/png.hpp"

namespace {

using tarvine::core::RgbaImage;
using tarvine::engine::RenderError;
namespace ex = tarvine::render::export_;

std::string unsupported_text(const RenderError& error) {
    const auto* u = std::get_if<RenderError::Unsupported>(&error.value);
    return u != nullptr ? u->message : "not an unsupported error: " + error.message();
}

struct Fixture {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<std::uint8_t> pixels;  // packed rows as the file stores them
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
};

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool write_fixture(const Fixture& f, std::vector<std::uint8_t>& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.color_type, f.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    if (!f.trns.empty()) png_set_tRNS(png, info, f.trns.data(), static_cast<int>(f.trns.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> make_png(Fixture f) {
    const std::size_t row_bytes = f.pixels.size() / f.height;
    std::vector<png_bytep> rows;
    for (std::uint32_t y = 0; y < f.height; ++y) rows.push_back(f.pixels.data() + y * row_bytes);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(write_fixture(f, out, rows));
    return out;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Signature, an IHDR with a valid CRC, then the start of an IDAT that never
// comes: 60 bytes whose header claims whatever size the test names.
std::vector<std::uint8_t> header_only(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put32(out, 13);
    const std::size_t type_at = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put32(out, width);
    put32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0});
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + type_at, 17)));
    put32(out, 1000);
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    out.resize(60, 0x78);
    return out;
}

TEST(PngConversion, RoundTripOfTheLargestAcceptedImageIsExact) {
    RgbaImage image = RgbaImage::make(2048, 2048);
    for (std::size_t i = 0; i < image.data.size(); ++i) {
        image.data[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    }
    const auto bytes = ex::encode_png_rgba(image);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const auto decoded = ex::decode_png_rgba(*bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(*decoded, image);
}

TEST(PngConversion, DecodedFormatsBecomeStraightRgba) {
    struct Case {
        const char* name;
        Fixture fixture;
        std::vector<std::uint8_t> expected;  // RGBA of every pixel
    };
    const std::vector<Case> cases = {
        {"16-bit RGBA keeps the high byte",
         {2, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
          {0x12, 0xFF, 0x34, 0x80, 0x56, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xAB, 0xCD, 0x7F, 0xFF}},
         {0x12, 0x34, 0x56, 0x80, 0xFF, 0x00, 0xAB, 0x7F}},
        {"palette with tRNS keeps its alpha",
         {3, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {0, 1, 2},
          {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 128}},
         {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}},
        {"grey gives equal channels",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {7, 200}},
         {7, 7, 7, 255, 200, 200, 200, 255}},
        {"1-bit grey is widened",
         {2, 1, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {0b1000'0000}},
         {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey with alpha",
         {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, {90, 10}},
         {90, 90, 90, 10}},
        {"interlaced RGB",
         {3, 3, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255,
          19, 20, 21, 255, 22, 23, 24, 255, 25, 26, 27, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = ex::decode_png_rgba(make_png(c.fixture));
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
        EXPECT_EQ(decoded->width, c.fixture.width);
        EXPECT_EQ(decoded->height, c.fixture.height);
        EXPECT_EQ(decoded->data, c.expected);
    }
}

TEST(PngConversion, HeadersOutsideTheBoundAreRefusedBeforeDecoding) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
    };
    // 100000 x 100000 would ask for 40 GB: the refusal must come first.
    for (const Case c : {Case{2049, 1}, Case{0, 10}, Case{10, 0}, Case{100000, 100000}}) {
        const auto bytes = header_only(c.width, c.height);
        ASSERT_EQ(bytes.size(), 60U);
        const auto decoded = ex::decode_png_rgba(bytes);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(unsupported_text(decoded.error()),
                  "PNG dimensions " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                      " exceed the preview bound");
    }
    // The largest legal header passes the bound and fails only on its missing data.
    const auto truncated = ex::decode_png_rgba(header_only(2048, 2048));
    ASSERT_FALSE(truncated.has_value());
    EXPECT_TRUE(unsupported_text(truncated.error()).starts_with("invalid PNG frame: "))
        << unsupported_text(truncated.error());
}

TEST(PngConversion, BrokenInputNamesTheStepThatFailed) {
    const std::vector<std::uint8_t> not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    const auto decoded = ex::decode_png_rgba(not_png);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(unsupported_text(decoded.error()).starts_with("invalid PNG header: "))
        << unsupported_text(decoded.error());
    EXPECT_EQ(decoded.error().message().rfind("unsupported: invalid PNG header: ", 0), 0U);

    EXPECT_FALSE(ex::decode_png_rgba({}).has_value());

    // A good file cut inside its pixel data.
    auto bytes = *ex::encode_png_rgba(RgbaImage::make(64, 64));
    bytes.resize(bytes.size() - 30);
    const auto cut = ex::decode_png_rgba(bytes);
    ASSERT_FALSE(cut.has_value());
    EXPECT_TRUE(unsupported_text(cut.error()).starts_with("invalid PNG frame: "))
        << unsupported_text(cut.error());
}

TEST(PngConversion, EncodeRefusesImagesWhoseDataDoesNotMatchTheirSize) {
    RgbaImage image;
    image.width = 2;
    image.height = 2;
    image.data.resize(15);
    const auto bytes = ex::encode_png_rgba(image);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(unsupported_text(bytes.error()), "RGBA image is 2x2 but carries 15 bytes");

    // Consistent but empty: the codec itself refuses, as an encode error.
    const auto empty = ex::encode_png_rgba(RgbaImage{});
    ASSERT_FALSE(empty.has_value());
    const auto* encode = std::get_if<RenderError::Encode>(&empty.error().value);
    ASSERT_NE(encode, nullptr);
    EXPECT_EQ(encode->error.kind, tarvine::core::EncodeError::Kind::Encode);
    EXPECT_FALSE(encode->error.detail.empty());
}

}  // namespace
