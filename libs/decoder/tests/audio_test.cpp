#include "tarvine/decoder/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarvine::core::MediaError;
namespace decoder = tarvine::decoder;

class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tarvine-audio-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A file made by the ffmpeg command from a lavfi expression source.
    fs::path make(const std::string& name, const std::string& source, const std::string& codec) {
        const fs::path out = dir_ / name;
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i \"" + source + "\" " + codec + " '" +
                                out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }

    // 10 s of 48 kHz stereo whose left sample n is (n mod 32768) / 32768
    // exactly, and whose right sample is its negative.
    fs::path counter_wav() {
        return make("counter.wav",
                    "aevalsrc=mod(n\\,32768)/32768|-mod(n\\,32768)/32768:s=48000:d=10",
                    "-c:a pcm_s16le");
    }

    fs::path dir_;
};

float counter(std::int64_t n) { return static_cast<float>(n % 32768) / 32768.0F; }

TEST_F(AudioFiles, ReadsAndSeeksExactlyCountingDemuxerSeeks) {
    auto d = decoder::testing::open_audio(counter_wav(), 48000, 2, {});
    ASSERT_TRUE(d.has_value()) << d.error().message();
    auto& a = **d;
    EXPECT_FALSE(a.position().has_value());

    std::vector<float> buf(2 * 1000);
    ASSERT_EQ(a.read(buf), 1000U);
    EXPECT_EQ(a.position(), 1000);
    EXPECT_EQ(buf[2 * 999], counter(999));
    EXPECT_EQ(buf[2 * 999 + 1], -counter(999));

    struct Step {
        std::int64_t seek_to;
        std::uint64_t seeks_after;
    };
    // Half a second ahead decodes forward; two seconds ahead seeks; a short
    // step back is served from what was already decoded.
    const Step steps[] = {{1000 + 24000, 0}, {25000 - 300, 0}, {24700 + 96000, 1}, {5000, 2}};
    for (const auto& s : steps) {
        ASSERT_TRUE(a.seek(s.seek_to).has_value());
        EXPECT_EQ(a.position(), s.seek_to);
        ASSERT_EQ(a.read(buf), 1000U);
        EXPECT_EQ(a.demuxer_seeks(), s.seeks_after) << s.seek_to;
        for (std::int64_t k : {0, 1, 999}) {
            EXPECT_EQ(buf[2 * k], counter(s.seek_to + k)) << s.seek_to << "+" << k;
        }
    }

    // At or past the known length a read is empty.
    ASSERT_TRUE(a.seek(480000).has_value());
    EXPECT_EQ(a.read(buf), 0U);
    ASSERT_TRUE(a.seek(480000 - 10).has_value());
    EXPECT_EQ(a.read(buf), 10U);
}

TEST_F(AudioFiles, MillisecondTimestampsDoNotShiftTheSamples) {
    // Matroska rounds packet times to milliseconds (48 frames at 48 kHz).
    const fs::path mkv = make("counter.mkv", "aevalsrc=mod(n\\,32768)/32768:s=48000:d=3",
                              "-c:a pcm_s16le -frame_size 1000");
    auto d = decoder::open_audio(mkv, 48000, 1);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    std::vector<float> buf(1600);
    for (std::int64_t at = 0; at < 3 * 48000; at += 1600) {
        ASSERT_EQ(*(*d)->read(buf), 1600U);
        for (std::int64_t k = 0; k < 1600; ++k) ASSERT_EQ(buf[k], counter(at + k)) << at + k;
    }
}

TEST_F(AudioFiles, AGapInTheTimestampsIsHeardAsSilence) {
    // From 1 s on every packet is stamped half a second late.
    const fs::path gap = make("gap.mkv", "aevalsrc=mod(n\\,32768)/32768:s=48000:d=2:n=1000",
                              "-af \"asetpts=PTS+if(gte(PTS*TB\\,1)\\,0.5/TB\\,0)\" -c:a pcm_s16le");
    auto d = decoder::open_audio(gap, 48000, 1);
    ASSERT_TRUE(d.has_value()) << d.error().message();
    std::vector<float> buf(2 * 48000);
    ASSERT_EQ(*(*d)->read(buf), buf.size());
    EXPECT_EQ(buf[47999], counter(47999));
    for (std::size_t k = 48000; k < 72000; ++k) ASSERT_EQ(buf[k], 0.0F) << k;
    EXPECT_EQ(buf[72000], counter(48000));
    EXPECT_EQ(buf[95999], counter(71999));
}

TEST_F(AudioFiles, MonoAt44100ComesOutAtUnityInBothChannels) {
    const fs::path mono = make("mono.wav", "aevalsrc=0.5:s=44100:d=1", "-ac 1 -c:a pcm_s16le");
    for (bool refuse : {false, true}) {
        auto d = decoder::testing::open_audio(mono, 48000, 2, {refuse});
        ASSERT_TRUE(d.has_value()) << d.error().message();
        std::vector<float> buf(2 * 48000);
        const std::size_t got = *(*d)->read(buf);
        EXPECT_NEAR(static_cast<double>(got), 48000.0, 64.0) << refuse;
        for (std::size_t k : {1000U, 24000U, 40000U}) {
            EXPECT_NEAR(buf[2 * k], 0.5F, 1e-3F) << refuse << " at " << k;
            EXPECT_NEAR(buf[2 * k + 1], 0.5F, 1e-3F) << refuse << " at " << k;
        }
    }
}

TEST_F(AudioFiles, OwnConversionMapsChannelsAndRefusesOtherSampleFormats) {
    // Six channels whose channel c holds (c + 1) / 10.
    const fs::path surround =
        make("surround.wav", "aevalsrc=0.1|0.2|0.3|0.4|0.5|0.6:s=48000:d=0.2", "-c:a pcm_s16le");
    struct Case {
        std::uint16_t channels;
        std::vector<float> expected;
    };
    const Case cases[] = {{2, {0.1F, 0.2F}}, {1, {0.35F}}, {8, {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.6F, 0.6F}}};
    for (const auto& c : cases) {
        for (bool refuse : {false, true}) {
            auto d = decoder::testing::open_audio(surround, 48000, c.channels, {refuse});
            ASSERT_TRUE(d.has_value()) << d.error().message();
            std::vector<float> buf(c.channels * 100);
            ASSERT_EQ(*(*d)->read(buf), 100U);
            for (std::size_t ch = 0; ch < c.channels; ++ch) {
                EXPECT_NEAR(buf[50 * c.channels + ch], c.expected[ch], 1e-3F)
                    << c.channels << " channels, refuse " << refuse << ", channel " << ch;
            }
        }
    }

    const fs::path deep = make("deep.wav", "aevalsrc=0.1:s=48000:d=0.1", "-c:a pcm_s24le");
    auto refused = decoder::testing::open_audio(deep, 48000, 2, {true});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              (MediaError{MediaError::Kind::Unsupported, deep.string() + ": unsupported PCM bit depth: 24"}));
    EXPECT_TRUE(decoder::open_audio(deep, 48000, 2).has_value());
}

TEST_F(AudioFiles, RefusesWhatItCannotOpen) {
    const fs::path video_only = dir_ / "silent.mkv";
    ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i color=c=red:s=32x32:d=0.2 -c:v ffv1 '" +
                           video_only.string() + "'").c_str()),
              0);
    auto no_audio = decoder::open_audio(video_only, 48000, 2);
    ASSERT_FALSE(no_audio.has_value());
    EXPECT_EQ(no_audio.error(),
              (MediaError{MediaError::Kind::Unsupported, video_only.string() + ": no audio track found"}));

    auto missing = decoder::open_audio(dir_ / "missing.wav", 48000, 2);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, MediaError::Kind::Open);

    auto zero = decoder::open_audio(video_only, 0, 2);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error(), (MediaError{MediaError::Kind::Unsupported, "zero audio rate or channels"}));
}

}  // namespace
