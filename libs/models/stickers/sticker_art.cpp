// Draws the built-in sticker pictures and writes them, encoded, as C++ byte
// arrays for the models library to embed:
//   sticker_art <output.inc>
// Still stickers are 256x256 8-bit RGBA PNG; "star_spin" is a looping GIF89a
// and "heart_beat" a looping animated PNG, both 128x128. The output depends
// only on this program and the libraries it links, so every build makes the
// same bytes.

#include <cairo.h>
#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "sticker_art: %s\n", what.c_str());
    std::exit(1);
}

// Straight (not premultiplied) RGBA rows, top to bottom.
struct Rgba {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// Draws in a unit square: (0,0) top left, (1,1) bottom right.
using Painter = std::function<void(cairo_t*)>;

Rgba render(int size, const Painter& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size, size);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    Rgba out{size, size, Bytes(static_cast<std::size_t>(size) * size * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned rgb[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
            std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) {
                o[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgb[c] * 255 + a / 2) / a));
            }
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

// ---- shapes -------------------------------------------------------------

void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

void fill_and_outline(cairo_t* cr, cairo_pattern_t* fill, int r, int g, int b, double width) {
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    rgb(cr, r, g, b);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

cairo_pattern_t* radial(double cx, double cy, double radius, int r0, int g0, int b0, int r1, int g1, int b1) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(p, 0.0, r0 / 255.0, g0 / 255.0, b0 / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1.0, r1 / 255.0, g1 / 255.0, b1 / 255.0);
    return p;
}

void heart_path(cairo_t* cr) {
    cairo_move_to(cr, 0.5, 0.9);
    cairo_curve_to(cr, 0.16, 0.66, 0.05, 0.46, 0.08, 0.31);
    cairo_curve_to(cr, 0.11, 0.13, 0.36, 0.06, 0.5, 0.27);
    cairo_curve_to(cr, 0.64, 0.06, 0.89, 0.13, 0.92, 0.31);
    cairo_curve_to(cr, 0.95, 0.46, 0.84, 0.66, 0.5, 0.9);
    cairo_close_path(cr);
}

void draw_heart(cairo_t* cr) {
    heart_path(cr);
    cairo_pattern_t* fill = radial(0.38, 0.32, 0.7, 255, 110, 120, 200, 16, 40);
    fill_and_outline(cr, fill, 140, 0, 24, 0.035);
    cairo_pattern_destroy(fill);
    // A soft highlight on the upper left lobe.
    cairo_save(cr);
    cairo_translate(cr, 0.3, 0.28);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 0.1, 0.05);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2 * std::numbers::pi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.55);
    cairo_fill(cr);
}

void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, double turn) {
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -std::numbers::pi / 2 + turn + i * std::numbers::pi / 5;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

void draw_star(cairo_t* cr, double turn) {
    star_path(cr, 0.5, 0.52, 0.45, 0.19, turn);
    cairo_pattern_t* fill = radial(0.45, 0.42, 0.5, 255, 236, 120, 250, 180, 20);
    fill_and_outline(cr, fill, 205, 110, 0, 0.035);
    cairo_pattern_destroy(fill);
}

void draw_smiley(cairo_t* cr) {
    cairo_arc(cr, 0.5, 0.5, 0.43, 0.0, 2 * std::numbers::pi);
    cairo_pattern_t* fill = radial(0.4, 0.36, 0.6, 255, 240, 130, 250, 196, 30);
    fill_and_outline(cr, fill, 190, 110, 0, 0.035);
    cairo_pattern_destroy(fill);
    rgb(cr, 70, 40, 10);
    for (double x : {0.36, 0.64}) {
        cairo_save(cr);
        cairo_translate(cr, x, 0.38);
        cairo_scale(cr, 0.045, 0.075);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2 * std::numbers::pi);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 0.045);
    cairo_arc(cr, 0.5, 0.5, 0.24, 0.2 * std::numbers::pi, 0.8 * std::numbers::pi);
    cairo_stroke(cr);
}

void draw_bolt(cairo_t* cr) {
    const double pts[][2] = {{0.6, 0.04}, {0.18, 0.56}, {0.45, 0.56}, {0.36, 0.96},
                             {0.82, 0.4}, {0.55, 0.4},  {0.7, 0.04}};
    cairo_move_to(cr, pts[0][0], pts[0][1]);
    for (const auto& p : pts) cairo_line_to(cr, p[0], p[1]);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.3, 0.1, 0.7, 0.9);
    cairo_pattern_add_color_stop_rgb(fill, 0.0, 1.0, 0.93, 0.35);
    cairo_pattern_add_color_stop_rgb(fill, 1.0, 1.0, 0.62, 0.05);
    fill_and_outline(cr, fill, 180, 90, 0, 0.03);
    cairo_pattern_destroy(fill);
}

void draw_bubble(cairo_t* cr) {
    const double x0 = 0.07, y0 = 0.1, x1 = 0.93, y1 = 0.7, r = 0.14;
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -pi / 2, 0.0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0.0, pi / 2);
    // The tail leaves the lower edge and points down-left.
    cairo_line_to(cr, 0.42, y1);
    cairo_line_to(cr, 0.2, 0.92);
    cairo_line_to(cr, 0.26, y1);
    cairo_arc(cr, x0 + r, y1 - r, r, pi / 2, pi);
    cairo_arc(cr, x0 + r, y0 + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_rgb(1.0, 1.0, 1.0);
    fill_and_outline(cr, fill, 40, 48, 60, 0.035);
    cairo_pattern_destroy(fill);
    rgb(cr, 90, 100, 115);
    for (double x : {0.32, 0.5, 0.68}) {
        cairo_arc(cr, x, 0.4, 0.055, 0.0, 2 * pi);
        cairo_fill(cr);
    }
}

void draw_flower(cairo_t* cr) {
    const double pi = std::numbers::pi;
    for (int i = 0; i < 6; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 0.5, 0.5);
        cairo_rotate(cr, i * pi / 3);
        cairo_translate(cr, 0.0, -0.24);
        cairo_scale(cr, 0.14, 0.22);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2 * pi);
        cairo_restore(cr);
        cairo_pattern_t* fill = radial(0.5, 0.5, 0.46, 255, 250, 252, 240, 110, 170);
        fill_and_outline(cr, fill, 190, 50, 120, 0.028);
        cairo_pattern_destroy(fill);
    }
    cairo_arc(cr, 0.5, 0.5, 0.13, 0.0, 2 * pi);
    cairo_pattern_t* centre = radial(0.47, 0.46, 0.16, 255, 230, 110, 235, 150, 20);
    fill_and_outline(cr, centre, 180, 100, 0, 0.028);
    cairo_pattern_destroy(centre);
}

// ---- encoders -----------------------------------------------------------

Bytes encode_png(const Rgba& img) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) die("libpng could not start");
    Bytes out;
    if (setjmp(png_jmpbuf(png))) die("libpng failed to encode");
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) {
        png_write_row(png, img.pixels.data() + static_cast<std::size_t>(y) * img.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void put_u32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
void put_u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(Bytes& out, const char type[4], const Bytes& body) {
    put_u32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// One frame as PNG image data: each row with filter type 0, deflated.
Bytes deflate_rows(const Rgba& img) {
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(img.height) * (1 + img.width * 4));
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(0);
        const auto* row = img.pixels.data() + static_cast<std::size_t>(y) * img.width * 4;
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(img.width) * 4);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        die("zlib failed to compress a frame");
    }
    packed.resize(size);
    return packed;
}

// Animated PNG: the first frame is also the default image (IDAT), so a
// decoder without animation support still shows a picture. Every frame
// covers the whole canvas and replaces it.
Bytes encode_apng(const std::vector<Rgba>& frames, std::uint16_t delay_num, std::uint16_t delay_den) {
    const Rgba& first = frames.front();
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(first.width));
    put_u32(ihdr, static_cast<std::uint32_t>(first.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
    put_chunk(out, "IHDR", ihdr);
    Bytes actl;
    put_u32(actl, static_cast<std::uint32_t>(frames.size()));
    put_u32(actl, 0);  // loop forever
    put_chunk(out, "acTL", actl);
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rgba& f = frames[i];
        Bytes fctl;
        put_u32(fctl, sequence++);
        put_u32(fctl, static_cast<std::uint32_t>(f.width));
        put_u32(fctl, static_cast<std::uint32_t>(f.height));
        put_u32(fctl, 0);
        put_u32(fctl, 0);
        put_u16(fctl, delay_num);
        put_u16(fctl, delay_den);
        fctl.push_back(1);  // dispose to transparent
        fctl.push_back(0);  // replace, do not blend
        put_chunk(out, "fcTL", fctl);
        const Bytes data = deflate_rows(f);
        if (i == 0) {
            put_chunk(out, "IDAT", data);
        } else {
            Bytes fdat;
            put_u32(fdat, sequence++);
            fdat.insert(fdat.end(), data.begin(), data.end());
            put_chunk(out, "fdAT", fdat);
        }
    }
    put_chunk(out, "IEND", {});
    return out;
}

// GIF89a with index 0 transparent: a pixel is opaque from alpha 128 up. The
// palette holds the opaque colours of all frames, with precision dropped
// until they fit in the 255 remaining entries.
Bytes encode_gif(const std::vector<Rgba>& frames, int delay_cs) {
    int shift = 0;
    std::map<std::uint32_t, std::uint8_t> index;
    auto key = [&](const std::uint8_t* p) {
        const std::uint32_t mask = (0xffu << shift) & 0xffu;
        return ((p[0] & mask) << 16) | ((p[1] & mask) << 8) | (p[2] & mask);
    };
    for (;; ++shift) {
        index.clear();
        for (const Rgba& f : frames) {
            for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
                if (f.pixels[i + 3] >= 128) index.emplace(key(&f.pixels[i]), 0);
            }
        }
        if (index.size() <= 255) break;
    }
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    int next = 1;
    for (auto& [k, idx] : index) {
        idx = static_cast<std::uint8_t>(next);
        // Centre of the bucket that the dropped bits cover.
        const int half = shift > 0 ? (1 << (shift - 1)) : 0;
        colours[next] = GifColorType{static_cast<GifByteType>(std::min(255, int((k >> 16) & 0xff) + half)),
                                     static_cast<GifByteType>(std::min(255, int((k >> 8) & 0xff) + half)),
                                     static_cast<GifByteType>(std::min(255, int(k & 0xff) + half))};
        ++next;
    }

    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* data, int n) {
                                    auto* o = static_cast<Bytes*>(g->UserData);
                                    o->insert(o->end(), data, data + n);
                                    return n;
                                },
                                &error);
    if (gif == nullptr) die("giflib could not start");
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    const int w = frames.front().width;
    const int h = frames.front().height;
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    // Loop forever.
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoop, kLoop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (const Rgba& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay_cs;
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        const std::size_t n = EGifGCBToExtension(&gcb, ext);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK;
        ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                line[static_cast<std::size_t>(x)] = p[3] >= 128 ? index.at(key(p)) : 0;
            }
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) die("giflib failed to encode");
    return out;
}

// ---- output -------------------------------------------------------------

void write_array(std::FILE* f, const char* name, const Bytes& bytes) {
    std::fprintf(f, "constexpr std::uint8_t %s[%zu] = {", name, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(f, "%s%u,", i % 24 == 0 ? "\n" : "", bytes[i]);
    }
    std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) die("usage: sticker_art <output.inc>");

    constexpr int kStill = 256;
    constexpr int kAnimated = 128;
    constexpr int kFrames = 12;

    struct Still {
        const char* array;
        void (*draw)(cairo_t*);
    };
    const Still stills[] = {
        {"kHeartImage", draw_heart},
        {"kStarImage", [](cairo_t* cr) { draw_star(cr, 0.0); }},
        {"kSmileyImage", draw_smiley},
        {"kBoltImage", draw_bolt},
        {"kBubbleImage", draw_bubble},
        {"kFlowerImage", draw_flower},
    };

    // One turn of the spinning star covers 72 degrees: the star looks the
    // same after it, so the loop has no seam.
    std::vector<Rgba> spin;
    for (int i = 0; i < kFrames; ++i) {
        const double turn = (2 * std::numbers::pi / 5) * i / kFrames;
        spin.push_back(render(kAnimated, [turn](cairo_t* cr) { draw_star(cr, turn); }));
    }
    // The heart swells quickly and relaxes slowly, once per loop.
    std::vector<Rgba> beat;
    for (int i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kFrames;
        const double pulse = t < 0.25 ? std::sin(t / 0.25 * std::numbers::pi / 2)
                                      : std::cos((t - 0.25) / 0.75 * std::numbers::pi / 2);
        const double s = 0.82 + 0.18 * pulse;
        beat.push_back(render(kAnimated, [s](cairo_t* cr) {
            cairo_translate(cr, 0.5, 0.52);
            cairo_scale(cr, s, s);
            cairo_translate(cr, -0.5, -0.52);
            draw_heart(cr);
        }));
    }

    const std::string path = argv[1];
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) die("cannot write " + tmp);
    std::fprintf(f, "// Generated by sticker_art at build time. Do not edit.\n\n");
    for (const Still& s : stills) write_array(f, s.array, encode_png(render(kStill, s.draw)));
    write_array(f, "kStarSpinImage", encode_gif(spin, 8));
    write_array(f, "kHeartBeatImage", encode_apng(beat, 1, 12));
    if (std::fclose(f) != 0) die("cannot write " + tmp);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) die("cannot rename to " + path);
    return 0;
}
