#include "tarvine/render/audio_mix.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_source.hpp"
#include "tarvine/models/project.hpp"

namespace {

namespace models = tarvine::models;
using tarvine::core::MediaError;
using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::core::TimeRange;
using tarvine::render::AudioMix;
using tarvine::render::MixSources;
using tarvine::render::testing::FakeSource;
using tarvine::render::testing::SourceLog;

constexpr Rational k30{30, 1};  // one tick is 1600 sample frames

using Signal = std::function<float(std::int64_t, std::size_t)>;

// Left rises by 1e-6 a frame, right falls.
float ramp(std::int64_t i, std::size_t c) {
    const float v = static_cast<float>(i) * 1e-6F;
    return c == 0 ? v : -v;
}

struct Media {
    Signal signal = ramp;
    std::int64_t length = 48000 * 20;
    std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>();
};

struct Fixture {
    models::Project project = *models::Project::make("mix", k30);
    std::map<std::string, Media> media;

    models::TrackId track(bool muted = false) {
        auto t = models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A");
        t.muted = muted;
        return *project.timeline.push_track(std::move(t));
    }

    // A clip of `duration` ticks at `start` playing `name` from source tick `in`.
    models::Clip& clip(models::TrackId track, const std::string& name, std::int64_t start,
                       std::int64_t duration, std::int64_t in = 0, bool has_audio = true) {
        models::MediaSource source;
        source.id = *models::MediaId::next();
        source.path = name;
        source.frame_rate = k30;
        source.duration = {1000, k30};
        source.has_audio = has_audio;
        project.add_media(source);
        media.try_emplace(name);
        auto c = models::Clip::make(*models::ClipId::next(),
                                    models::clip_source::Media{source.id, {{in, k30}, {duration, k30}}},
                                    {{start, k30}, {duration, k30}});
        const auto id = *project.timeline.insert_clip(track, std::move(c));
        return *project.timeline.clip(id);
    }

    MixSources sources() {
        MixSources s;
        s.open = [this](const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels)
            -> std::expected<tarvine::decoder::AudioDecoderPtr, MediaError> {
            EXPECT_EQ(rate, 48000U);
            EXPECT_EQ(channels, 2U);
            auto it = media.find(path.string());
            if (it == media.end()) return std::unexpected(MediaError{MediaError::Kind::Open, "nope"});
            return std::make_unique<FakeSource>(it->second.signal, it->second.length, it->second.log);
        };
        return s;
    }

    std::vector<float> mix(std::int64_t start, std::size_t frames) {
        auto m = AudioMix::create(project, sources());
        EXPECT_TRUE(m.has_value());
        std::vector<float> out(2 * frames, 9.0F);
        if (m) {
            EXPECT_TRUE(m->mix_into(start, out).has_value());
        }
        return out;
    }
};

TEST(AudioMix, NoMixWhenNothingSounds) {
    struct Case {
        std::string name;
        std::function<void(Fixture&)> build;
    };
    const Case cases[] = {
        {"empty timeline", [](Fixture&) {}},
        {"muted track", [](Fixture& f) { f.clip(f.track(true), "a", 0, 30); }},
        {"reversed", [](Fixture& f) { f.clip(f.track(), "a", 0, 30).reversed = true; }},
        {"freeze frame", [](Fixture& f) { f.clip(f.track(), "a", 0, 30).freeze_frame = true; }},
        {"volume 0", [](Fixture& f) { f.clip(f.track(), "a", 0, 30).volume = 0.0F; }},
        {"no audio in the media", [](Fixture& f) { f.clip(f.track(), "a", 0, 30, 0, false); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.build(f);
        EXPECT_FALSE(AudioMix::create(f.project, f.sources()).has_value()) << c.name;
    }
}

TEST(AudioMix, UnityClipReproducesItsSourceAtItsPlace) {
    Fixture f;
    f.clip(f.track(), "a", 10, 20, 5);  // frames 16000..48000, from source frame 8000
    const auto out = f.mix(15000, 2000);
    for (std::size_t k = 0; k < 1000; ++k) ASSERT_EQ(out[2 * k], 0.0F) << k;
    for (std::size_t k = 1000; k < 2000; ++k) {
        const auto src = static_cast<std::int64_t>(k) - 1000 + 8000;
        ASSERT_EQ(out[2 * k], ramp(src, 0)) << k;
        ASSERT_EQ(out[2 * k + 1], ramp(src, 1)) << k;
    }
    // A block that runs past the clip's end leaves the tail at zero.
    const auto tail = f.mix(47000, 2000);
    EXPECT_EQ(tail[2 * 999], ramp(47999 - 16000 + 8000, 0));
    for (std::size_t k = 1000; k < 2000; ++k) ASSERT_EQ(tail[2 * k], 0.0F) << k;
}

TEST(AudioMix, SumsAreClippedAtFullScale) {
    Fixture f;
    f.clip(f.track(), "a", 0, 30);
    f.clip(f.track(), "b", 0, 30);
    f.media["a"].signal = f.media["b"].signal = [](std::int64_t, std::size_t) { return 0.8F; };
    const auto out = f.mix(0, 100);
    EXPECT_EQ(out[100], 1.0F);
    EXPECT_EQ(out[101], 1.0F);
}

TEST(AudioMix, GainFadesAndPan) {
    const Signal half = [](std::int64_t, std::size_t) { return 0.5F; };
    // Half of the ease-in from 0.2 to 1.0 over 19200 frames, k frames in.
    auto eased_in = [](int k) {
        const float t = static_cast<float>(k) / 19200.0F;
        return 0.5F * (0.2F + 0.8F * t * t);
    };
    struct Probe {
        std::int64_t frame;
        float left, right;
    };
    struct Case {
        std::string name;
        std::function<void(models::Clip&)> shape;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // A 1-s fade starts at gain 0 and reaches 47999/48000 on its last frame.
        {"fade in", [](models::Clip& c) { c.fade_in = 30; },
         {{0, 0.0F, 0.0F}, {47999, 0.5F * 47999 / 48000, 0.5F * 47999 / 48000}, {48000, 0.5F, 0.5F}}},
        {"fade out", [](models::Clip& c) { c.fade_out = 30; },
         {{96000 - 48000, 0.5F, 0.5F}, {96000 - 1, 0.5F / 48000, 0.5F / 48000}}},
        // Keyframes move from ticks to sample frames: halfway up at 0.5 s.
        {"volume envelope",
         [](models::Clip& c) {
             c.volume = models::Param<float>::keyframed({{0, 0.0F, {}, {}}, {30, 1.0F, {}, {}}});
         },
         {{24000, 0.25F, 0.25F}, {60000, 0.5F, 0.5F}}},
        // Eased segments: ease-in up to 0.5 s, hold, then ease-out down.
        {"eased envelope",
         [](models::Clip& c) {
             c.volume = models::Param<float>::keyframed({{3, 0.2F, models::Easing::ease_in(), {}},
                                                         {15, 1.0F, models::Easing::hold(), {}},
                                                         {30, 0.0F, models::Easing::ease_out(), {}},
                                                         {45, 0.6F, {}, {}}});
         },
         {{0, 0.1F, 0.1F}, {4800, 0.1F, 0.1F}, {4801, eased_in(1), eased_in(1)},
          {14400, 0.2F, 0.2F}, {23999, eased_in(19199), eased_in(19199)},
          {24000, 0.5F, 0.5F}, {47999, 0.5F, 0.5F}, {48000, 0.0F, 0.0F}, {60000, 0.225F, 0.225F},
          {72000, 0.3F, 0.3F}, {95999, 0.3F, 0.3F}}},
        // Constant power, normalised so that the centre keeps full level.
        {"pan left", [](models::Clip& c) { c.pan = -1.0F; }, {{100, 0.5F * 1.4142135F, 0.0F}}},
        {"pan right", [](models::Clip& c) { c.pan = 1.0F; }, {{100, 0.0F, 0.5F * 1.4142135F}}},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.shape(f.clip(f.track(), "a", 0, 60));
        f.media["a"].signal = half;
        const auto out = f.mix(0, 96000);
        for (const auto& p : c.probes) {
            EXPECT_NEAR(out[2 * p.frame], p.left, 1e-6F) << c.name << " at " << p.frame;
            EXPECT_NEAR(out[2 * p.frame + 1], p.right, 1e-6F) << c.name << " at " << p.frame;
        }
    }
}

TEST(AudioMix, SpeedChangesResampleTheSource) {
    struct Case {
        Rational speed;
        std::function<float(std::int64_t)> expected;  // left channel at output frame j
    };
    const Case cases[] = {
        {{2, 1}, [](std::int64_t j) { return ramp(2 * j, 0); }},
        // Every other frame lies halfway between two source frames.
        {{3, 2}, [](std::int64_t j) {
             return j % 2 == 0 ? ramp(3 * j / 2, 0)
                               : (ramp(3 * j / 2, 0) + ramp(3 * j / 2 + 1, 0)) / 2;
         }},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.clip(f.track(), "a", 0, 60).speed = c.speed;
        auto m = AudioMix::create(f.project, f.sources());
        ASSERT_TRUE(m.has_value());
        std::vector<float> out(2 * 1600);
        for (std::int64_t block = 0; block < 3; ++block) {
            ASSERT_TRUE(m->mix_into(block * 1600, out).has_value());
            for (std::int64_t k = 0; k < 1600; k += 7) {
                ASSERT_NEAR(out[2 * k], c.expected(block * 1600 + k), 1e-6F)
                    << c.speed << " frame " << block * 1600 + k;
            }
        }
    }
}

TEST(AudioMix, ASourceThatEndsEarlyGoesSilentForGood) {
    Fixture f;
    f.clip(f.track(), "a", 0, 60);
    f.media["a"].length = 2000;
    auto m = AudioMix::create(f.project, f.sources());
    ASSERT_TRUE(m.has_value());
    std::vector<float> out(2 * 1600);
    ASSERT_TRUE(m->mix_into(1600, out).has_value());
    EXPECT_EQ(out[2 * 399], ramp(1999, 0));
    EXPECT_EQ(out[2 * 400], 0.0F);
    const int reads = f.media["a"].log->reads;
    ASSERT_TRUE(m->mix_into(3200, out).has_value());
    EXPECT_EQ(f.media["a"].log->reads, reads);
    for (float v : out) ASSERT_EQ(v, 0.0F);
}

TEST(AudioMix, DenoisedClipsAreHeardThroughTheDenoiserInStep) {
    Fixture f;
    f.clip(f.track(), "voice", 0, 60).denoise = true;
    f.media["voice"].signal = [](std::int64_t i, std::size_t) { return i == 3000 ? 0.5F : 0.0F; };
    auto sources = f.sources();
    // The suppressor's analysis and delay without its noise reduction.
    sources.suppressor = [] { return tarvine::render::make_speex_suppressor(false); };
    auto m = AudioMix::create(f.project, sources);
    ASSERT_TRUE(m.has_value());
    std::vector<float> out(2 * 4800);
    ASSERT_TRUE(m->mix_into(0, out).has_value());
    std::size_t peak = 0;
    for (std::size_t k = 0; k < 4800; ++k) {
        if (std::abs(out[2 * k]) > std::abs(out[2 * peak])) peak = k;
    }
    EXPECT_EQ(peak, 3000U);
    EXPECT_NEAR(out[2 * peak], 0.5F, 1e-3F);
    // The denoiser throws its first block away, so it reads one block more.
    EXPECT_EQ(f.media["voice"].log->read_sizes, (std::vector<std::size_t>{4800, 480}));
}

TEST(AudioMix, SourceFailuresNameTheFile) {
    Fixture f;
    f.clip(f.track(), "gone.wav", 0, 30);
    f.media.erase("gone.wav");
    auto m = AudioMix::create(f.project, f.sources());
    ASSERT_TRUE(m.has_value());
    std::vector<float> out(200);
    auto r = m->mix_into(0, out);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "decode failed: open audio source gone.wav: failed to open source: nope");
}

}  // namespace
