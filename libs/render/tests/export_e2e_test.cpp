// A whole export on lavapipe: the engine's Export action through the real
// renderer, encoder and mixdown, checked with ffprobe and the ffmpeg command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/audio_mix.hpp"
#include "tarvine/render/export.hpp"
#include "tarvine/render/renderer.hpp"
#include "tarvine/text/testing/pinned_fonts.hpp"

namespace {

namespace models = tarvine::models;
namespace engine = tarvine::engine;
namespace render = tarvine::render;
namespace stdfs = std::filesystem;
using tarvine::core::Rational;

constexpr Rational k30{30, 1};

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buf[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

std::string probe(const stdfs::path& file, const std::string& stream, const std::string& entries,
                  const std::string& extra = "") {
    return run("ffprobe -v error " + extra + " -select_streams " + stream + " -show_entries " + entries +
               " -of default=nw=1 '" + file.string() + "'");
}

std::string read(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (stdfs::temp_directory_path() / "tarvine-e2e-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
        // Three seconds of a 1 kHz tone with a one-sample click at 1.000 s,
        // as 16-bit PCM in Matroska.
        sound_ = dir_ / "tone.mkv";
        const std::string cmd =
            "ffmpeg -v error -y -f lavfi -i \"aevalsrc=0.25*sin(2*PI*1000*t)+0.7*eq(n\\,48000)|"
            "0.25*sin(2*PI*1000*t)+0.7*eq(n\\,48000):s=48000:d=3\" -c:a pcm_s16le '" +
            sound_.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // Inverts every colour: the clip it grades turns from blue to yellow.
        lut_ = dir_ / "invert.cube";
        std::ofstream(lut_) << "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
        project_ = build();
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }

    // A 3-s 1920x1080 project: two half-canvas solids crossfading at 1.5 s,
    // the second graded by a LUT, under an ellipse title moving across the
    // canvas and a boxed caption animated per character, and the tone.
    models::Project build() {
        auto p = *models::Project::make("e2e", k30);
        p.timeline.canvas.aspect = models::CanvasAspect::R16x9;
        p.timeline.canvas.background = {20, 40, 80};
        const models::generator::SolidColor red{{200, 30, 30, 255}};
        const auto plates = *p.timeline.push_track(
            models::Track::make(*models::TrackId::next(), models::Generator{red}.track_kind(), "plates"));
        const auto first = *p.add_generated_clip(plates, red, {{0, k30}, {45, k30}});
        const auto second =
            *p.add_generated_clip(plates, models::generator::SolidColor{{30, 30, 200, 255}}, {{45, k30}, {45, k30}});
        for (const auto id : {first, second}) {
            p.clip(id)->transform.scale = models::Scale2{0.5F, 0.5F};
        }
        p.clip(second)->lut = models::Lut{lut_.string(), 1.0F};
        (void)*p.add_transition(first, "crossfade");
        (void)*p.set_transition(first, 10);
        const auto titles = *p.timeline.push_track(
            models::Track::make(*models::TrackId::next(), models::TrackKind::Sticker, "titles"));
        models::generator::Shape shape;
        shape.shape = models::shape::Ellipse{};
        shape.rgba = models::Rgba{240, 200, 40, 255};
        shape.width = 600.0F;
        shape.height = 200.0F;
        auto title = *p.add_generated_clip(titles, shape, {{0, k30}, {90, k30}});
        p.clip(title)->transform.position = models::Param<models::Vec2>::keyframed(
            {{0, {-0.3F, -0.1F}, {}, {}}, {89, {0.3F, 0.2F}, {}, {}}});
        // A boxed title coming in and going out character by character.
        models::generator::Text words;
        words.content = "Crossfade";
        words.style.background = models::TextBackground{models::Param<models::Rgba>{models::Rgba{200, 40, 40, 255}},
                                                        models::Param<float>{0.3F}};
        const auto words_track = *p.timeline.push_track(models::Track::make(
            *models::TrackId::next(), models::Generator{words}.track_kind(), "words"));
        const auto caption = *p.add_generated_clip(words_track, words, {{0, k30}, {90, k30}});
        p.clip(caption)->transform.position = models::Param<models::Vec2>{models::Vec2{0.0F, 0.3F}};
        p.clip(caption)->animation_in = models::AnimationRef{"char_fade_in", 1.0F, 1.0F, 1.0F};
        p.clip(caption)->animation_out = models::AnimationRef{"char_fade_out", 1.0F, 1.0F, 1.0F};
        const auto audio = *p.timeline.push_track(
            models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "sound"));
        models::MediaSource m;
        m.id = *models::MediaId::next();
        m.path = sound_;
        m.frame_rate = k30;
        m.duration = {90, k30};
        m.has_audio = true;
        media_ = p.add_media(m);
        (void)*p.add_clip(audio, media_, {{0, k30}, {90, k30}}, {0, k30});
        return p;
    }

    tarvine::text::testing::PinnedFonts fonts_;
    stdfs::path dir_;
    stdfs::path sound_;
    stdfs::path lut_;
    models::MediaId media_;
    models::Project project_;
};

TEST_F(ExportEndToEnd, TheExportActionWritesWhatPlayersRead) {
    auto e = engine::Engine::create(10, project_, render::renderer_factory());
    ASSERT_TRUE(e.has_value()) << e.error().message();
    const stdfs::path out = dir_ / "export.mp4";
    auto done = e->apply(engine::action::Export{out});
    ASSERT_TRUE(done.has_value()) << done.error().message();
    EXPECT_EQ(*done, engine::ApplyOutcome(engine::outcome::Exported{90}));

    EXPECT_EQ(probe(out, "v:0",
                    "stream=codec_name,width,height,pix_fmt,color_range,color_space,color_transfer,"
                    "color_primaries,duration,nb_read_frames",
                    "-count_frames"),
              "codec_name=h264\nwidth=1920\nheight=1080\npix_fmt=yuv420p\ncolor_range=tv\n"
              "color_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\nduration=3.000000\n"
              "nb_read_frames=90\n");
    EXPECT_EQ(probe(out, "a:0", "stream=codec_name,sample_rate,channels"),
              "codec_name=aac\nsample_rate=48000\nchannels=2\n");
    const double audio_seconds = std::stod(probe(out, "a:0", "stream=duration").substr(9));
    EXPECT_NEAR(audio_seconds, 3.0, 1024.0 / 48000.0);

    // Frame 45, the crossfade's midpoint, as a player shows it, against the
    // renderer's own frame 45.
    auto made = render::make_renderer();
    ASSERT_TRUE(made.has_value());
    auto* renderer = dynamic_cast<render::export_::ExportRenderer*>(made->get());
    ASSERT_NE(renderer, nullptr);
    auto expected = renderer->render_export_frame(project_, {45, k30});
    ASSERT_TRUE(expected.has_value()) << expected.error().message();
    const std::string decoded =
        run("ffmpeg -v error -i '" + out.string() +
            "' -vf 'select=eq(n\\,45),scale=in_color_matrix=bt709:in_range=tv,format=rgba' -frames:v 1 "
            "-f rawvideo -");
    ASSERT_EQ(decoded.size(), expected->data.size());
    double squared = 0.0;
    for (std::size_t i = 0; i < decoded.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = static_cast<double>(static_cast<unsigned char>(decoded[i + c])) - expected->data[i + c];
            squared += d * d;
        }
    }
    const double mse = squared / (static_cast<double>(decoded.size()) / 4 * 3);
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
    EXPECT_GE(psnr, 38.0);

    // The click: exactly at sample frame 48000 in the mix, within two
    // frames of it in the decoded file.
    auto mix = render::AudioMix::create(project_);
    ASSERT_TRUE(mix.has_value());
    std::vector<float> block(2 * 2000);
    ASSERT_TRUE(mix->mix_into(47000, block).has_value());
    std::size_t peak = 0;
    for (std::size_t k = 0; k < 2000; ++k) {
        if (std::abs(block[2 * k]) > std::abs(block[2 * peak])) peak = k;
    }
    EXPECT_EQ(47000 + static_cast<std::int64_t>(peak), 48000);

    const std::string pcm = run("ffmpeg -v error -i '" + out.string() + "' -f f32le -ac 2 -ar 48000 -");
    std::vector<float> samples(pcm.size() / sizeof(float));
    std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(float));
    std::size_t loudest = 0;
    for (std::size_t k = 0; 2 * k < samples.size(); ++k) {
        if (std::abs(samples[2 * k]) > std::abs(samples[2 * loudest])) loudest = k;
    }
    EXPECT_NEAR(static_cast<double>(loudest), 48000.0, 2.0);
}

TEST_F(ExportEndToEnd, CancelledExportsAndSourceDestinationsLeaveFilesAlone) {
    auto made = render::make_renderer();
    ASSERT_TRUE(made.has_value());
    auto& renderer = dynamic_cast<render::export_::ExportRenderer&>(**made);
    const stdfs::path out = dir_ / "export.mp4";
    std::ofstream(out) << "the previous export";
    for (std::uint64_t cancel_at : {0U, 10U}) {
        auto n = render::export_::run_export(renderer, project_, out, render::export_::prepare_export(project_),
                                             [&](std::uint64_t v, std::uint64_t) { return v < cancel_at; });
        ASSERT_FALSE(n.has_value());
        EXPECT_EQ(n.error().message(), "export cancelled");
        EXPECT_EQ(read(out), "the previous export");
    }

    auto e = engine::Engine::create(10, project_, render::renderer_factory());
    ASSERT_TRUE(e.has_value());
    const std::string before = read(sound_);
    stdfs::create_hard_link(sound_, dir_ / "hardlink.mkv");
    for (const auto& dest : {sound_, dir_ / "hardlink.mkv"}) {
        auto r = e->apply(engine::action::Export{dest});
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), "i/o error: export destination is a media file of this project");
    }
    EXPECT_EQ(read(sound_), before);
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator(dir_)) ++names;
    EXPECT_EQ(names, 4U);  // the sound, its hard link, the LUT and the old export
}

}  // namespace
