#include <gtest/gtest.h>

#include "tarvine/render/frame_ops.hpp"

namespace tarvine::render {
namespace {

TEST(PreviewFactor, ShrinksToTheBoxNeverGrows) {
    struct Case {
        std::uint32_t w, h, mw, mh;
        std::uint32_t out_w, out_h;
    };
    for (const Case& c : {Case{1920, 1080, 960, 960, 960, 540}, Case{1920, 1080, 4000, 4000, 1920, 1080},
                          Case{1920, 1080, 0, 540, 1920, 1080}, Case{1080, 1920, 640, 360, 203, 360}}) {
        ResolvedFrame f;
        f.width = c.w;
        f.height = c.h;
        if (auto x = preview_factor(c.w, c.h, c.mw, c.mh)) {
            scale_frame(f, *x);
        }
        EXPECT_EQ(f.width, c.out_w) << c.w << "x" << c.h << " in " << c.mw << "x" << c.mh;
        EXPECT_EQ(f.height, c.out_h);
    }
    EXPECT_FLOAT_EQ(*preview_factor(1080, 1920, 640, 360), 0.1875F);
}

ResolvedItem shape_item() {
    ResolvedItem item;
    item.position = {100, 50};
    item.size = {40, 20};
    item.motion_samples = {{10, 20, 30, 40, 0.5F, 0.25F}};
    item.content = content::Shape{compositor::SdfStroke{{}, 4}, {}, {}, 4};
    return item;
}

TEST(ScaleFrame, PixelQuantitiesScaleAnglesAndColoursStay) {
    ResolvedFrame f;
    f.width = 200;
    f.height = 100;
    f.items.push_back(shape_item());
    ResolvedItem path;
    path.content = content::Path{{}, false, std::nullopt, {}, 2.0F};
    path.raster_sized = true;
    path.size = {1.5F, 2.0F};  // scale factors of a raster drawn at the unit scale
    f.items.push_back(path);
    ResolvedItem tr;
    tr.content = content::Transition{"crossfade", Box<ResolvedItem>(shape_item()), Box<ResolvedItem>(shape_item()), 0.5F};
    f.items.push_back(tr);

    scale_frame(f, 0.5F);
    EXPECT_EQ(f.width, 100U);
    const ResolvedItem& s = f.items[0];
    EXPECT_EQ(s.position, (std::array<float, 2>{50, 25}));
    EXPECT_EQ(s.size, (std::array<float, 2>{20, 10}));
    EXPECT_EQ(s.motion_samples[0], (compositor::LayerPlacement{5, 10, 15, 20, 0.5F, 0.25F}));
    EXPECT_EQ(s.get<content::Shape>()->margin, 2.0F);
    EXPECT_EQ(s.get<content::Shape>()->stroke->width, 2.0F);
    EXPECT_EQ(f.items[1].get<content::Path>()->unit_scale, 1.0F);
    EXPECT_EQ(f.items[1].size, (std::array<float, 2>{1.5F, 2.0F}));
    EXPECT_EQ(f.items[2].get<content::Transition>()->incoming->size, (std::array<float, 2>{20, 10}));

    for (float bad : {0.0F, -1.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        scale_frame(f, bad);
        EXPECT_EQ(f.width, 100U);
    }
    scale_frame(f, 0.001F);
    EXPECT_EQ(f.width, 1U);  // never below one pixel
}

TEST(FitFrame, CentresBetweenEqualBars) {
    struct Case {
        std::uint32_t w, h;
        float scale, dx, dy;
    };
    for (const Case& c : {Case{1920, 1080, 1.0F, 420, 0}, Case{540, 960, 0.5F, 0, 210}}) {
        ResolvedFrame f;
        f.width = 1080;
        f.height = 1080;
        f.items.push_back(shape_item());
        fit_frame_to(f, c.w, c.h);
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        const ResolvedItem& i = f.items[0];
        EXPECT_FLOAT_EQ(i.position[0], 100 * c.scale + c.dx);
        EXPECT_FLOAT_EQ(i.position[1], 50 * c.scale + c.dy);
        EXPECT_FLOAT_EQ(i.motion_samples[0].center_x, 10 * c.scale + c.dx);
        EXPECT_FLOAT_EQ(i.size[0], 40 * c.scale);
    }
}

TEST(Unpremultiply, StraightensPartialAlphaOnly) {
    std::vector<std::uint8_t> px{50, 25, 200, 128, 64, 0, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 7};
    unpremultiply_rgba(px);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{100, 50, 255, 128, 128, 0, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 7}));
}

}  // namespace
}  // namespace tarvine::render
