#include "tarvine/render/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace tarvine::render::export_ {
namespace {

// libpng reports failures by longjmp. Everything that must survive the jump
// lives in this state, owned by a caller frame that libpng never unwinds; the
// frames that call setjmp hold nothing with a destructor.
struct PngState {
    std::span<const std::uint8_t> input;
    std::size_t offset = 0;
    std::string error;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> output;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t row_bytes = 0;
    int color_type = 0;
    bool header_read = false;
    bool out_of_bound = false;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->error = message != nullptr ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->input.size() - state->offset) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, state->input.data() + state->offset, length);
    state->offset += length;
}

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->output.insert(state->output.end(), data, data + length);
}

void flush_nothing(png_structp) {}

bool within_bound(std::uint64_t width, std::uint64_t height) {
    return width >= 1 && height >= 1 && width <= kPngMaxSide && height <= kPngMaxSide &&
           width * height <= kPngMaxPixels;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// libpng refuses a zero side inside its own header check, before we could
// name the bound; read the dimensions from a well-placed IHDR first.
bool header_outside_bound(std::span<const std::uint8_t> bytes, std::uint32_t& width,
                          std::uint32_t& height) {
    if (bytes.size() < 8 + 8 + 13 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    const std::uint8_t* chunk = bytes.data() + 8;
    if (be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return false;
    width = be32(chunk + 8);
    height = be32(chunk + 12);
    return !within_bound(width, height);
}

// Returns false with state.error set when libpng failed; state.header_read
// tells which step.
bool run_decode(png_structp png, png_infop info, PngState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, read_bytes);
    // Our own bound is tighter; libpng's limits stay out of its way except
    // for the size of any single ancillary chunk.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(png, 0x1800000);
    png_read_info(png, info);
    state.header_read = true;

    state.width = png_get_image_width(png, info);
    state.height = png_get_image_height(png, info);
    if (!within_bound(state.width, state.height)) {
        state.out_of_bound = true;
        return true;
    }

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    state.row_bytes = png_get_rowbytes(png, info);
    state.color_type = png_get_color_type(png, info);

    state.pixels.resize(state.row_bytes * state.height);
    state.rows.resize(state.height);
    for (std::uint32_t y = 0; y < state.height; ++y) {
        state.rows[y] = state.pixels.data() + std::size_t{y} * state.row_bytes;
    }
    png_read_image(png, state.rows.data());
    return true;
}

bool run_encode(png_structp png, png_infop info, const core::RgbaImage& image, PngState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &state, write_bytes, flush_nothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, state.rows.data());
    png_write_end(png, nullptr);
    return true;
}

engine::RenderError unsupported(std::string message) {
    return engine::RenderError{engine::RenderError::Unsupported{std::move(message)}};
}

engine::RenderError dimensions_error(std::uint32_t width, std::uint32_t height) {
    return unsupported(fmt::format("PNG dimensions {}x{} exceed the preview bound", width, height));
}

}  // namespace

std::expected<core::RgbaImage, engine::RenderError> decode_png_rgba(
    std::span<const std::uint8_t> bytes) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (header_outside_bound(bytes, width, height)) {
        return std::unexpected(dimensions_error(width, height));
    }

    PngState state;
    state.input = bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (png == nullptr) return std::unexpected(unsupported("invalid PNG header: out of memory"));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::unexpected(unsupported("invalid PNG header: out of memory"));
    }
    const bool ok = run_decode(png, info, state);
    png_destroy_read_struct(&png, &info, nullptr);

    if (!ok) {
        return std::unexpected(unsupported(
            fmt::format("{}: {}", state.header_read ? "invalid PNG frame" : "invalid PNG header",
                        state.error)));
    }
    if (state.out_of_bound) return std::unexpected(dimensions_error(state.width, state.height));

    const std::size_t pixel_count = std::size_t{state.width} * state.height;
    core::RgbaImage image;
    image.width = state.width;
    image.height = state.height;
    const std::uint8_t* src = state.pixels.data();
    const std::size_t available = state.pixels.size();
    auto convert = [&](std::size_t channels, auto&& put) {
        if (available < pixel_count * channels) return;  // caught by the size check below
        image.data.reserve(pixel_count * 4);
        for (std::uint32_t y = 0; y < state.height; ++y) {
            const std::uint8_t* row = src + std::size_t{y} * state.row_bytes;
            for (std::uint32_t x = 0; x < state.width; ++x) put(row + std::size_t{x} * channels);
        }
    };
    auto push = [&image](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        image.data.insert(image.data.end(), {r, g, b, a});
    };
    switch (state.color_type) {
        case PNG_COLOR_TYPE_GRAY:
            convert(1, [&](const std::uint8_t* p) { push(p[0], p[0], p[0], 255); });
            break;
        case PNG_COLOR_TYPE_RGB:
            convert(3, [&](const std::uint8_t* p) { push(p[0], p[1], p[2], 255); });
            break;
        case PNG_COLOR_TYPE_PALETTE:
            return std::unexpected(unsupported("indexed PNG was not expanded by the decoder"));
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            convert(2, [&](const std::uint8_t* p) { push(p[0], p[0], p[0], p[1]); });
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            convert(4, [&](const std::uint8_t* p) { push(p[0], p[1], p[2], p[3]); });
            break;
        default: break;
    }
    if (image.data.size() != pixel_count * 4) {
        return std::unexpected(unsupported(fmt::format("decoded PNG is {}x{} but carries {} RGBA bytes",
                                                       state.width, state.height, image.data.size())));
    }
    return image;
}

std::expected<std::vector<std::uint8_t>, engine::RenderError> encode_png_rgba(
    const core::RgbaImage& image) {
    std::size_t expected_bytes = 0;
    if (__builtin_mul_overflow(std::size_t{image.width}, std::size_t{image.height}, &expected_bytes) ||
        __builtin_mul_overflow(expected_bytes, std::size_t{4}, &expected_bytes) ||
        expected_bytes != image.data.size()) {
        return std::unexpected(unsupported(fmt::format("RGBA image is {}x{} but carries {} bytes",
                                                       image.width, image.height, image.data.size())));
    }

    PngState state;
    state.rows.resize(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // libpng's row type is not const, but writing only reads the rows.
        state.rows[y] = const_cast<png_bytep>(image.data.data()) + std::size_t{y} * image.width * 4;
    }
    auto encode_error = [](std::string message) {
        return engine::RenderError{engine::RenderError::Encode{
            core::EncodeError{core::EncodeError::Kind::Encode, std::move(message)}}};
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (png == nullptr) return std::unexpected(encode_error("out of memory"));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(encode_error("out of memory"));
    }
    const bool ok = run_encode(png, info, image, state);
    png_destroy_write_struct(&png, &info);
    if (!ok) return std::unexpected(encode_error(state.error));
    return std::move(state.output);
}

}  // namespace tarvine::render::export_
