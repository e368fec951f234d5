#include "tarvine/render/audio_mix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "tarvine/decoder/audio.hpp"
#include "tarvine/models/clip_queries.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/speed_curve.hpp"

namespace tarvine::render {

__extension__ using i128 = __int128;

namespace {

std::int64_t saturate(i128 v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::int64_t ticks_to_samples_wide(i128 ticks, core::Rational rate) {
    if (!rate.valid()) return 0;
    // |ticks| < 2^64 and den * 48000 < 2^47: the product fits in 128 bits.
    return saturate(ticks * rate.den * kMixRate / rate.num);
}

// A keyframed envelope with its ticks moved from timeline ticks to sample
// frames (still clip-local).
models::Param<float> envelope_in_samples(const models::Param<float>& p, core::Rational rate) {
    models::Param<float> out = p;
    if (auto* keys = out.keyframes()) {
        for (auto& k : *keys) k.tick = ticks_to_samples(k.tick, rate);
    }
    return out;
}

// Doubles to whole frames: floor or ceil saturating at the i64 range, NaN 0.
std::int64_t to_frames(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::string path_text(const std::filesystem::path& p) { return p.string(); }

core::MediaError decode_error(const char* what, const std::filesystem::path& path,
                              const core::MediaError& e) {
    return core::MediaError{core::MediaError::Kind::Decode,
                            std::string(what) + " audio source " + path_text(path) + ": " + e.message()};
}

}  // namespace

std::int64_t ticks_to_samples(std::int64_t ticks, core::Rational rate) {
    return ticks_to_samples_wide(ticks, rate);
}

namespace retime {
struct Identity {};
struct ConstantSpeed {
    std::int32_t num = 1;
    std::int32_t den = 1;
};
struct Curve {
    models::Param<float> curve;
};
}  // namespace retime

using MixRetime = std::variant<retime::Identity, retime::ConstantSpeed, retime::Curve>;

struct MixClip {
    std::filesystem::path path;
    models::Param<float> volume;
    models::Param<float> pan;
    MixRetime retime;
    std::int64_t source_duration = 0;  // sample frames; Curve only
    double curve_span = 0.0;           // Curve only
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t source_start = 0;
    std::int64_t fade_in = 0;
    std::int64_t fade_out = 0;
    decoder::AudioDecoderPtr decoder;
    bool denoise = false;
    bool exhausted = false;

    // Adds n frames of `samples` (interleaved stereo) at output frame x, of
    // a block whose first frame is block_start, into `out`.
    // `gains` is scratch space.
    void add_into(std::int64_t x, std::size_t n, std::span<float> out, std::int64_t block_start,
                  std::span<const float> samples, std::vector<float>& gains) const;
};

namespace {

bool is_exactly(const models::Param<float>& p, float v) {
    const float* c = p.constant_value();
    return c != nullptr && *c == v;
}

}  // namespace

namespace {

// The envelope at clip-local frames x0, x0 + 1, ... into `out`: exactly what
// Param::value_at answers at each frame, found by walking the segments once
// instead of searching for every frame.
void envelope(const models::Param<float>& p, std::int64_t x0, std::span<float> out) {
    if (const float* c = p.constant_value()) {
        std::fill(out.begin(), out.end(), *c);
        return;
    }
    const auto& keys = *p.keyframes();
    if (keys.empty()) {
        std::fill(out.begin(), out.end(), 0.0F);
        return;
    }
    std::size_t i = 0;
    const std::size_t n = out.size();
    while (i < n) {
        const auto x = static_cast<double>(x0 + static_cast<std::int64_t>(i));
        if (x <= static_cast<double>(keys.front().tick)) {
            out[i++] = keys.front().value;
            continue;
        }
        if (x >= static_cast<double>(keys.back().tick)) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.end(), keys.back().value);
            return;
        }
        const auto next = std::upper_bound(keys.begin(), keys.end(), x,
                                           [](double v, const auto& k) { return v < static_cast<double>(k.tick); });
        const auto& l = *(next - 1);
        const auto& r = *next;
        const auto lt = static_cast<double>(l.tick);
        const auto rt = static_cast<double>(r.tick);
        const auto span = static_cast<double>(static_cast<std::uint64_t>(r.tick) - static_cast<std::uint64_t>(l.tick));
        const bool linear = l.easing.kind == models::Easing::Kind::Linear;
        for (; i < n; ++i) {
            const auto xi = static_cast<double>(x0 + static_cast<std::int64_t>(i));
            if (xi >= rt) break;
            const double t = (xi - lt) / span;
            const float e = linear ? static_cast<float>(t) : l.easing.apply(static_cast<float>(t));
            out[i] = l.value + (r.value - l.value) * e;
        }
    }
}

}  // namespace

void MixClip::add_into(std::int64_t x, std::size_t n, std::span<float> out, std::int64_t block_start,
                       std::span<const float> samples, std::vector<float>& gains) const {
    float* o = out.data() + 2 * static_cast<std::size_t>(x - block_start);
    const float* s = samples.data();
    if (is_exactly(volume, 1.0F) && is_exactly(pan, 0.0F) && fade_in == 0 && fade_out == 0) {
        for (std::size_t i = 0; i < 2 * n; ++i) o[i] += s[i];
        return;
    }
    const std::int64_t length = end - start;
    const std::int64_t first = x - start;  // clip-local frame of samples[0]
    gains.resize(n);
    envelope(volume, first, gains);
    // Inside the fades the gain is the model's own, ramp and all.
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t r = first + static_cast<std::int64_t>(k);
        if ((fade_in > 0 && r < fade_in) || (fade_out > 0 && length - r < fade_out)) {
            gains[k] = models::clip_gain_at(r, length, volume, fade_in, fade_out);
        } else if (fade_out == 0 && r >= fade_in) {
            break;
        }
    }
    constexpr float kQuarterPi = 0.7853982F;
    constexpr float kSqrt2 = 1.4142135F;
    if (const float* p = pan.constant_value()) {
        const float theta = (*p + 1.0F) * kQuarterPi;
        const float left = std::cos(theta) * kSqrt2;
        const float right = std::sin(theta) * kSqrt2;
        for (std::size_t k = 0; k < n; ++k) {
            o[2 * k] += left * (s[2 * k] * gains[k]);
            o[2 * k + 1] += right * (s[2 * k + 1] * gains[k]);
        }
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t r = first + static_cast<std::int64_t>(k);
        const float theta = (pan.value_at(static_cast<double>(r)) + 1.0F) * kQuarterPi;
        o[2 * k] += std::cos(theta) * kSqrt2 * (s[2 * k] * gains[k]);
        o[2 * k + 1] += std::sin(theta) * kSqrt2 * (s[2 * k + 1] * gains[k]);
    }
}

AudioMix::AudioMix() = default;
AudioMix::AudioMix(AudioMix&&) noexcept = default;
AudioMix& AudioMix::operator=(AudioMix&&) noexcept = default;
AudioMix::~AudioMix() = default;

std::optional<AudioMix> AudioMix::create(const models::Project& project, MixSources sources) {
    const models::Timeline& timeline = project.timeline;
    const core::Rational rate = timeline.frame_rate;
    AudioMix mix;
    for (const models::TrackId track_id : timeline.order) {
        const models::Track* track = timeline.track(track_id);
        if (track == nullptr || track->muted) continue;
        for (const models::Clip* clip : track->clips_sorted()) {
            if (clip->freeze_frame || clip->reversed) continue;
            if (const float* v = clip->volume.constant_value(); v != nullptr && !(*v > 0.0F)) continue;
            if (!timeline.clip_plays_own_audio(clip->id)) continue;
            const auto* media = clip->media_source();
            if (media == nullptr) continue;
            const models::MediaSource* source = project.find_media(media->media);
            if (source == nullptr || !source->has_audio) continue;

            MixClip c;
            c.path = source->path;
            c.volume = envelope_in_samples(clip->volume, rate);
            c.pan = envelope_in_samples(clip->pan, rate);
            if (models::has_speed_curve(clip->speed_curve)) {
                c.retime = retime::Curve{clip->speed_curve};
                c.source_duration = ticks_to_samples(media->source.duration.value, media->source.duration.rate);
                c.curve_span = models::speed_curve_span(*clip);
            } else if (clip->speed.num != clip->speed.den) {
                c.retime = retime::ConstantSpeed{clip->speed.num, clip->speed.den};
            } else {
                c.retime = retime::Identity{};
            }
            c.start = ticks_to_samples(clip->timeline.start.value, rate);
            c.end = ticks_to_samples_wide(static_cast<i128>(clip->timeline.start.value) +
                                              clip->timeline.duration.value,
                                          rate);
            c.source_start = ticks_to_samples(media->source.start.value, media->source.start.rate);
            c.fade_in = ticks_to_samples(clip->fade_in, rate);
            c.fade_out = ticks_to_samples(clip->fade_out, rate);
            c.denoise = clip->denoise;
            mix.clips_.push_back(std::move(c));
        }
    }
    if (mix.clips_.empty()) return std::nullopt;
    mix.sources_ = std::move(sources);
    if (!mix.sources_.open) mix.sources_.open = decoder::open_audio;
    if (!mix.sources_.suppressor) mix.sources_.suppressor = [] { return make_speex_suppressor(); };
    return mix;
}

std::expected<void, core::MediaError> AudioMix::mix_into(std::int64_t start, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0F);
    const std::int64_t s = start;
    const std::int64_t e = saturate(static_cast<i128>(start) + static_cast<std::int64_t>(out.size() / 2));

    for (MixClip& clip : clips_) {
        if (clip.exhausted || !(clip.start < e && clip.end > s)) continue;
        const std::int64_t a = std::max(s, clip.start);
        const std::int64_t b = std::min(e, clip.end);

        if (!clip.decoder) {
            auto opened = sources_.open(clip.path, kMixRate, kMixChannels);
            if (!opened) return std::unexpected(decode_error("open", clip.path, opened.error()));
            clip.decoder = std::move(*opened);
            if (clip.denoise) {
                clip.decoder = std::make_unique<VoiceDenoiser>(std::move(clip.decoder), kMixChannels,
                                                               sources_.suppressor);
            }
        }
        decoder::AudioDecoder& source = *clip.decoder;

        if (std::holds_alternative<retime::Identity>(clip.retime)) {
            const std::int64_t wanted = a - clip.start + clip.source_start;
            if (auto r = source.seek(wanted); !r) {
                return std::unexpected(decode_error("seek", clip.path, r.error()));
            }
            std::int64_t skip = 0;
            if (auto pos = source.position()) skip = std::clamp<std::int64_t>(*pos - wanted, 0, b - a);
            const std::int64_t frames = b - a - skip;
            if (frames <= 0) continue;
            read_buffer_.assign(2 * static_cast<std::size_t>(frames), 0.0F);
            auto got = source.read(read_buffer_);
            if (!got) return std::unexpected(decode_error("decode", clip.path, got.error()));
            if (static_cast<std::int64_t>(*got) < frames) clip.exhausted = true;
            clip.add_into(a + skip, *got, out, s, read_buffer_, gains_);
            continue;
        }

        // Retimed: each output frame maps to a fractional source frame.
        const std::size_t count = static_cast<std::size_t>(b - a);
        positions_.resize(count);
        if (const auto* cs = std::get_if<retime::ConstantSpeed>(&clip.retime)) {
            const double ratio = static_cast<double>(cs->num) / static_cast<double>(cs->den);
            for (std::size_t k = 0; k < count; ++k) {
                positions_[k] = static_cast<double>(a - clip.start + static_cast<std::int64_t>(k)) * ratio;
            }
        } else {
            const auto& curve = std::get<retime::Curve>(clip.retime);
            const std::int64_t length = clip.end - clip.start;
            const double l = length < 2 ? 1.0 : static_cast<double>(length);
            const double duration = static_cast<double>(clip.source_duration);
            for (std::size_t k = 0; k < count; ++k) {
                const double t = static_cast<double>(a - clip.start + static_cast<std::int64_t>(k)) / l;
                const double progress = clip.curve_span > 0.0
                                            ? models::speed_curve_progress(curve.curve, t) / clip.curve_span
                                            : t;
                positions_[k] = progress * duration;
            }
        }
        const auto [min_it, max_it] = std::minmax_element(positions_.begin(), positions_.end());
        const std::int64_t lo = to_frames(std::floor(*min_it));
        const std::int64_t hi = saturate(static_cast<i128>(to_frames(std::ceil(*max_it))) + 1);
        if (hi - lo <= 0) continue;

        if (auto r = source.seek(saturate(static_cast<i128>(lo) + clip.source_start)); !r) {
            return std::unexpected(decode_error("seek", clip.path, r.error()));
        }
        resample_buffer_.assign(2 * static_cast<std::size_t>(hi - lo), 0.0F);
        auto got = source.read(resample_buffer_);
        if (!got) return std::unexpected(decode_error("decode", clip.path, got.error()));
        const std::size_t n = *got;
        if (static_cast<std::int64_t>(n) < hi - lo) clip.exhausted = true;

        read_buffer_.assign(2 * count, 0.0F);
        for (std::size_t k = 0; k < count; ++k) {
            const double q = positions_[k] - static_cast<double>(lo);
            const double fl = std::floor(q);
            const std::size_t i = fl > 0.0 ? static_cast<std::size_t>(fl) : 0;
            const float f = static_cast<float>(q - static_cast<double>(i));
            if (i + 1 < n) {
                for (std::size_t ch = 0; ch < 2; ++ch) {
                    const float x0 = resample_buffer_[2 * i + ch];
                    const float x1 = resample_buffer_[2 * (i + 1) + ch];
                    read_buffer_[2 * k + ch] = x0 + (x1 - x0) * f;
                }
            } else if (i + 1 == n) {
                read_buffer_[2 * k] = resample_buffer_[2 * i];
                read_buffer_[2 * k + 1] = resample_buffer_[2 * i + 1];
            }
        }
        clip.add_into(a, count, out, s, read_buffer_, gains_);
    }

    for (float& v : out) v = std::clamp(v, -1.0F, 1.0F);
    return {};
}

}  // namespace tarvine::render
