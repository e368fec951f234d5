// Still images through libpng and TurboJPEG. Pixels come out as stored: no
// orientation tag, colour profile or gamma chunk is applied.

#include "tarvine/decoder/still.hpp"

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <png.h>
#include <turbojpeg.h>

#include "tarvine/fs/file_system.hpp"

namespace tarvine::decoder {
namespace {

using core::MediaError;
using Kind = core::MediaError::Kind;

constexpr std::size_t kPngChunkLimit = 64U << 20U;
// Larger files are refused before they are read whole.
constexpr std::size_t kMaxStillFileBytes = 512U << 20U;

std::unexpected<MediaError> fail(Kind kind, std::string text) {
    return std::unexpected(MediaError{kind, std::move(text)});
}

std::string label_of(const std::filesystem::path& path) { return path.string(); }

bool too_large(std::uint64_t w, std::uint64_t h) {
    return w > kMaxStillSide || h > kMaxStillSide || w * h > kMaxStillPixels;
}

std::string too_large_text(std::string_view label, std::uint64_t w, std::uint64_t h) {
    return fmt::format("{}: image is {}x{}, larger than the decode limit ({} px a side, {} pixels)", label, w, h,
                       kMaxStillSide, kMaxStillPixels);
}

// Where libpng reads from: a byte span, or a file descriptor through a
// small buffer.
struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    int fd = -1;
    std::array<std::uint8_t, 8192> buffer{};
    std::size_t buffered = 0;
    std::size_t buffer_pos = 0;
    std::string io_error;

    bool read(std::uint8_t* out, std::size_t n) {
        if (fd < 0) {
            if (bytes.size() - offset < n) return false;
            std::memcpy(out, bytes.data() + offset, n);
            offset += n;
            return true;
        }
        while (n > 0) {
            if (buffer_pos == buffered) {
                auto got = fs::system_file_system().read(fd, std::as_writable_bytes(std::span(buffer)));
                if (!got) {
                    io_error = got.error().message;
                    return false;
                }
                if (*got == 0) return false;
                buffered = *got;
                buffer_pos = 0;
            }
            const std::size_t take = std::min(n, buffered - buffer_pos);
            std::memcpy(out, buffer.data() + buffer_pos, take);
            buffer_pos += take;
            out += take;
            n -= take;
        }
        return true;
    }
};

enum class PngStep { Ok, HeaderFailed, TooLarge, DecodeFailed };

struct PngState {
    std::jmp_buf jump;
    std::string error;
    PngSource* source = nullptr;
    // Kept here, not in a local, so that it survives the longjmp.
    PngStep step = PngStep::HeaderFailed;
};

[[noreturn]] void png_error_fn(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    st->error = msg != nullptr ? msg : "unknown error";
    std::longjmp(st->jump, 1);
}

void png_warning_fn(png_structp, png_const_charp) {}

void png_read_fn(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    if (!st->source->read(out, n)) {
        png_error(png, st->source->io_error.empty() ? "unexpected end of data" : st->source->io_error.c_str());
    }
}

struct PngOutput {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = 0;
    std::size_t rowbytes = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
};

// Everything between setjmp and a longjmp touches only objects owned by the
// caller, so that no destructor is skipped.
PngStep run_png(PngState& st, PngOutput& out, bool header_only) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, png_error_fn, png_warning_fn);
    if (png == nullptr) {
        st.error = "out of memory";
        return PngStep::HeaderFailed;
    }
    png_infop info = png_create_info_struct(png);
    st.step = PngStep::HeaderFailed;
    if (info == nullptr) {
        st.error = "out of memory";
        png_destroy_read_struct(&png, nullptr, nullptr);
        return st.step;
    }
    if (setjmp(st.jump) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return st.step;
    }
    png_set_read_fn(png, &st, png_read_fn);
    png_set_chunk_malloc_max(png, kPngChunkLimit);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (!header_only) {
        if (too_large(out.width, out.height)) {
            png_destroy_read_struct(&png, &info, nullptr);
            return PngStep::TooLarge;
        }
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        out.color_type = png_get_color_type(png, info);
        out.rowbytes = png_get_rowbytes(png, info);
        st.step = PngStep::DecodeFailed;
        out.pixels.assign(out.rowbytes * out.height, 0);
        out.rows.resize(out.height);
        for (std::uint32_t y = 0; y < out.height; ++y) out.rows[y] = out.pixels.data() + out.rowbytes * y;
        png_read_image(png, out.rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return PngStep::Ok;
}

std::expected<core::RgbaImage, MediaError> decode_png(PngSource& source, std::string_view label) {
    PngState st;
    st.source = &source;
    PngOutput out;
    switch (run_png(st, out, false)) {
        case PngStep::Ok: break;
        case PngStep::HeaderFailed: return fail(Kind::Open, fmt::format("{}: {}", label, st.error));
        case PngStep::TooLarge: return fail(Kind::Decode, too_large_text(label, out.width, out.height));
        case PngStep::DecodeFailed: return fail(Kind::Decode, fmt::format("{}: {}", label, st.error));
    }
    core::RgbaImage img;
    img.width = out.width;
    img.height = out.height;
    const std::size_t pixels = std::size_t{out.width} * out.height;
    if (out.color_type == PNG_COLOR_TYPE_RGBA) {
        img.data = std::move(out.pixels);
        img.data.resize(pixels * 4);
        return img;
    }
    if (out.color_type == PNG_COLOR_TYPE_PALETTE) {
        return fail(Kind::Decode, fmt::format("{}: palette not expanded", label));
    }
    img.data.resize(pixels * 4);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* s = out.pixels.data() + out.rowbytes * y;
        std::uint8_t* d = img.data.data() + std::size_t{out.width} * 4 * y;
        for (std::uint32_t x = 0; x < out.width; ++x, d += 4) {
            switch (out.color_type) {
                case PNG_COLOR_TYPE_GRAY: d[0] = d[1] = d[2] = s[x]; d[3] = 255; break;
                case PNG_COLOR_TYPE_GRAY_ALPHA: d[0] = d[1] = d[2] = s[2 * x]; d[3] = s[2 * x + 1]; break;
                default: std::memcpy(d, s + 3 * x, 3); d[3] = 255; break;
            }
        }
    }
    return img;
}

struct TjHandle {
    tjhandle h = tjInitDecompress();
    ~TjHandle() {
        if (h != nullptr) tjDestroy(h);
    }
    TjHandle() = default;
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

std::string tj_text(tjhandle h) { return h != nullptr ? tjGetErrorStr2(h) : "cannot start the JPEG codec"; }

std::expected<core::RgbaImage, MediaError> decode_jpeg(std::span<const std::uint8_t> bytes, std::string_view label) {
    TjHandle tj;
    int w = 0;
    int h = 0;
    int subsamp = 0;
    int colorspace = -1;
    if (tj.h == nullptr ||
        tjDecompressHeader3(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp,
                            &colorspace) != 0) {
        return fail(Kind::Decode, fmt::format("{}: {}", label, tj_text(tj.h)));
    }
    if (w <= 0 || h <= 0) return fail(Kind::Decode, fmt::format("{}: no dimensions", label));
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        return fail(Kind::Unsupported, fmt::format("{}: jpeg decoded to unsupported colorspace Some(CMYK)", label));
    }
    // The codec's own limit per side, enforced before the output is allocated.
    if (too_large(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        return fail(Kind::Decode, too_large_text(label, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
    }
    core::RgbaImage img;
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    const std::size_t expected = std::size_t{img.width} * img.height * 4;
    img.data.resize(expected);
    if (tjDecompress2(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), img.data.data(), w, w * 4, h,
                      TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(tj.h) == TJERR_FATAL) {
        return fail(Kind::Decode, fmt::format("{}: {}", label, tj_text(tj.h)));
    }
    return img;
}

std::unexpected<MediaError> no_decoder(std::string_view label, StillFormat format) {
    return fail(Kind::Unsupported,
                fmt::format("{}: no portable decoder for {} stills on this platform", label, to_string(format)));
}

std::expected<std::string, MediaError> read_whole(const std::filesystem::path& path) {
    auto bytes = fs::read_regular_file(fs::system_file_system(), path, kMaxStillFileBytes);
    if (!bytes) return fail(Kind::Io, fmt::format("{}: {}", label_of(path), bytes.error().message));
    return std::move(*bytes);
}

std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bool match(std::span<const std::uint8_t> b, std::size_t at, std::string_view text) {
    return b.size() >= at + text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

}  // namespace

std::string_view to_string(StillFormat f) {
    switch (f) {
        case StillFormat::Png: return "Png";
        case StillFormat::Jpeg: return "Jpeg";
        case StillFormat::WebP: return "WebP";
        case StillFormat::Heif: return "Heif";
        case StillFormat::Gif: return "Gif";
        case StillFormat::Bmp: return "Bmp";
        case StillFormat::Tiff: return "Tiff";
    }
    return "Unknown";
}

std::optional<StillFormat> sniff_still_format(std::span<const std::uint8_t> b) {
    if (b.size() < 2) return std::nullopt;
    if (match(b, 0, "\x89PNG\r\n\x1a\n")) return StillFormat::Png;
    if (match(b, 0, "\xFF\xD8\xFF")) return StillFormat::Jpeg;
    if (match(b, 0, "RIFF") && match(b, 8, "WEBP")) return StillFormat::WebP;
    if (match(b, 0, "GIF87a") || match(b, 0, "GIF89a")) return StillFormat::Gif;
    if (match(b, 0, std::string_view("II\x2A\x00", 4)) || match(b, 0, std::string_view("MM\x00\x2A", 4))) {
        return StillFormat::Tiff;
    }
    if (match(b, 0, "BM")) return StillFormat::Bmp;
    if (match(b, 4, "ftyp") && b.size() >= 12) {
        static constexpr std::string_view kBrands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                                       "heis", "mif1", "msf1", "avif", "avis"};
        for (std::string_view brand : kBrands) {
            if (match(b, 8, brand)) return StillFormat::Heif;
        }
    }
    return std::nullopt;
}

std::optional<StillFormat> sniff_still_file(const std::filesystem::path& path) {
    const fs::FileSystem& fsys = fs::system_file_system();
    auto fd = fs::open_regular(fsys, path);
    if (!fd) return std::nullopt;
    std::array<std::uint8_t, 16> head{};
    std::size_t got = 0;
    while (got < head.size()) {
        auto n = fsys.read(fd->get(), std::as_writable_bytes(std::span(head).subspan(got)));
        if (!n) return std::nullopt;
        if (*n == 0) break;
        got += *n;
    }
    return sniff_still_format(std::span(head).first(got));
}

std::expected<core::RgbaImage, MediaError> decode_still(std::span<const std::uint8_t> bytes, StillFormat format) {
    constexpr std::string_view kLabel = "embedded image";
    if (format == StillFormat::Png) {
        PngSource src;
        src.bytes = bytes;
        return decode_png(src, kLabel);
    }
    if (format == StillFormat::Jpeg) return decode_jpeg(bytes, kLabel);
    return no_decoder(kLabel, format);
}

std::expected<core::RgbaImage, MediaError> decode_still_file(const std::filesystem::path& path, StillFormat format) {
    const std::string label = label_of(path);
    if (format == StillFormat::Png) {
        auto fd = fs::open_regular(fs::system_file_system(), path);
        if (!fd) return fail(Kind::Io, fmt::format("{}: {}", label, fd.error().message));
        PngSource src;
        src.fd = fd->get();
        return decode_png(src, label);
    }
    if (format == StillFormat::Jpeg) {
        auto bytes = read_whole(path);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        return decode_jpeg(as_bytes(*bytes), label);
    }
    return no_decoder(label, format);
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, MediaError> read_still_size(const std::filesystem::path& path,
                                                                                   StillFormat format) {
    const std::string label = label_of(path);
    if (format == StillFormat::Png) {
        auto fd = fs::open_regular(fs::system_file_system(), path);
        if (!fd) return fail(Kind::Io, fmt::format("{}: {}", label, fd.error().message));
        PngSource src;
        src.fd = fd->get();
        PngState st;
        st.source = &src;
        PngOutput out;
        if (run_png(st, out, true) != PngStep::Ok) return fail(Kind::Open, fmt::format("{}: {}", label, st.error));
        return std::pair{out.width, out.height};
    }
    if (format == StillFormat::Jpeg) {
        auto bytes = read_whole(path);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        TjHandle tj;
        int w = 0;
        int h = 0;
        int subsamp = 0;
        int colorspace = 0;
        if (tj.h == nullptr || tjDecompressHeader3(tj.h, reinterpret_cast<const unsigned char*>(bytes->data()),
                                                   static_cast<unsigned long>(bytes->size()), &w, &h, &subsamp,
                                                   &colorspace) != 0) {
            return fail(Kind::Open, fmt::format("{}: {}", label, tj_text(tj.h)));
        }
        if (w <= 0 || h <= 0) return fail(Kind::Open, fmt::format("{}: no dimensions", label));
        return std::pair{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    }
    return no_decoder(label, format);
}

std::expected<core::RgbaImage, MediaError> load_still(const std::filesystem::path& path) {
    const auto format = sniff_still_file(path);
    if (!format) return fail(Kind::Open, fmt::format("{}: not a recognized still image", label_of(path)));
    auto img = decode_still_file(path, *format);
    if (!img) return img;
    if (img->width == 0 || img->height == 0) {
        return fail(Kind::Decode, fmt::format("{}: image decoded to zero pixels", label_of(path)));
    }
    return img;
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, MediaError> probe_still(const std::filesystem::path& path) {
    const auto format = sniff_still_file(path);
    if (!format) return fail(Kind::Open, fmt::format("{}: not a recognized still image", label_of(path)));
    auto size = read_still_size(path, *format);
    if (!size) return size;
    if (size->first == 0 || size->second == 0) {
        return fail(Kind::Decode, fmt::format("{}: image reports zero dimensions", label_of(path)));
    }
    return size;
}

std::expected<core::RgbaImage, MediaError> decode_image_bytes(std::span<const std::uint8_t> bytes) {
    const auto format = sniff_still_format(bytes);
    if (!format) return fail(Kind::Open, "embedded image: not a recognized image container");
    auto img = decode_still(bytes, *format);
    if (!img) return img;
    if (img->width == 0 || img->height == 0) {
        return fail(Kind::Decode, "embedded image: decoded to zero pixels");
    }
    return img;
}

}  // namespace tarvine::decoder
