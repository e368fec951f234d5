#include "tarvine/encoder/yuv.hpp"

namespace tarvine::encoder::yuv {

namespace {

struct Coefficients {
    int yr, yg, yb;
    int ur, ug, ub;
    int vr, vg, vb;
};

// Every chroma row sums to zero, so grey stays at 128; the BT.709 U row has
// 113 for blue so that it does.
constexpr Coefficients kBt709{47, 157, 16, -26, -87, 113, 112, -102, -10};
constexpr Coefficients kBt601{66, 129, 25, -38, -74, 112, 112, -94, -18};

}  // namespace

std::vector<std::uint8_t> rgba_to_nv12(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                       std::uint32_t height, std::size_t stride, bool bt709) {
    const std::size_t w = width & ~1U;
    const std::size_t h = height & ~1U;
    if (w < 2 || h < 2) return {};
    if (stride / 4 < width) return {};
    if (rgba.size() / stride < height) return {};

    const Coefficients& c = bt709 ? kBt709 : kBt601;
    std::vector<std::uint8_t> out(w * h * 3 / 2);
    std::uint8_t* y_plane = out.data();
    std::uint8_t* uv_plane = out.data() + w * h;

    for (std::size_t row = 0; row < h; row += 2) {
        const std::uint8_t* top = rgba.data() + row * stride;
        const std::uint8_t* bottom = top + stride;
        std::uint8_t* y_top = y_plane + row * w;
        std::uint8_t* y_bottom = y_top + w;
        std::uint8_t* uv = uv_plane + (row / 2) * w;
        for (std::size_t x = 0; x < w; x += 2) {
            const std::uint8_t* p[4] = {top + 4 * x, top + 4 * x + 4, bottom + 4 * x,
                                        bottom + 4 * x + 4};
            std::uint8_t* ys[4] = {y_top + x, y_top + x + 1, y_bottom + x, y_bottom + x + 1};
            int sr = 0;
            int sg = 0;
            int sb = 0;
            for (int k = 0; k < 4; ++k) {
                const int r = p[k][0];
                const int g = p[k][1];
                const int b = p[k][2];
                sr += r;
                sg += g;
                sb += b;
                const int luma = (c.yr * r + c.yg * g + c.yb * b + 128) >> 8;
                *ys[k] = static_cast<std::uint8_t>(16 + (luma < 239 ? luma : 239));
            }
            const int ra = sr >> 2;
            const int ga = sg >> 2;
            const int ba = sb >> 2;
            // >> of a negative sum is an arithmetic shift (floor) since C++20.
            uv[x] = static_cast<std::uint8_t>(((c.ur * ra + c.ug * ga + c.ub * ba + 128) >> 8) + 128);
            uv[x + 1] =
                static_cast<std::uint8_t>(((c.vr * ra + c.vg * ga + c.vb * ba + 128) >> 8) + 128);
        }
    }
    return out;
}

}  // namespace tarvine::encoder::yuv
