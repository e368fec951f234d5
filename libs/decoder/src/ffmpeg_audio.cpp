// The audio decoder on libavformat/libavcodec. libswresample converts to the
// requested rate and channel count with our own channel table; when that
// conversion is refused the stream's own float or 16-bit output is mapped
// and linearly resampled here. Positions count frames at the requested rate.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tarvine/decoder/audio.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

namespace tarvine::decoder {

namespace {

__extension__ using i128 = __int128;

using core::MediaError;
using Kind = core::MediaError::Kind;

// Frames kept behind the read position, so that a block that starts a little
// before the previous one ended (a slowed-down clip) needs no demuxer seek.
constexpr std::size_t kHistoryFrames = 8192;
constexpr int kReadBudget = 1024;

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

std::unexpected<MediaError> fail(Kind kind, const std::filesystem::path& path, std::string text) {
    return std::unexpected(MediaError{kind, path.string() + ": " + std::move(text)});
}

std::unexpected<MediaError> av_fail(Kind kind, const std::filesystem::path& path, const char* call,
                                    int code) {
    return fail(kind, path, fmt::format("{} failed: {} ({})", call, av_text(code), code));
}

// Which source channel feeds output channel j; averaging (m -> 1) is marked
// by the caller.
std::size_t source_channel(std::size_t j, std::size_t m) { return std::min(j, m - 1); }

enum class Output { Converted, Float, Int16 };

class FfmpegAudioDecoder final : public testing::CountingAudioDecoder {
public:
    ~FfmpegAudioDecoder() override {
        swr_free(&swr_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    std::expected<void, MediaError> open(const std::filesystem::path& path, std::uint32_t rate,
                                         std::uint16_t channels,
                                         const testing::AudioOpenOptions& options) {
        path_ = path;
        rate_ = rate;
        channels_ = channels;
        int rc = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (rc < 0) return av_fail(Kind::Open, path, "avformat_open_input", rc);
        rc = avformat_find_stream_info(format_, nullptr);
        if (rc < 0) return av_fail(Kind::Open, path, "avformat_find_stream_info", rc);
        stream_index_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream_index_ < 0) return fail(Kind::Unsupported, path, "no audio track found");
        stream_ = format_->streams[stream_index_];
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (static_cast<int>(i) != stream_index_) format_->streams[i]->discard = AVDISCARD_ALL;
        }
        const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (codec == nullptr) {
            return fail(Kind::Unsupported, path, "no decoder is installed for this codec");
        }
        codec_ = avcodec_alloc_context3(codec);
        if (codec_ == nullptr) return fail(Kind::Open, path, "avcodec_alloc_context3 failed");
        rc = avcodec_parameters_to_context(codec_, stream_->codecpar);
        if (rc < 0) return av_fail(Kind::Open, path, "avcodec_parameters_to_context", rc);
        rc = avcodec_open2(codec_, codec, nullptr);
        if (rc < 0) return av_fail(Kind::Open, path, "avcodec_open2", rc);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (packet_ == nullptr || frame_ == nullptr) return fail(Kind::Open, path, "allocation failed");

        source_channels_ = static_cast<std::size_t>(codec_->ch_layout.nb_channels);
        if (codec_->sample_rate <= 0 || source_channels_ == 0) {
            return fail(Kind::Open, path, "audio output type reports zero rate or channels");
        }

        if (!options.refuse_direct_conversion && make_resampler()) {
            output_ = Output::Converted;
            source_rate_ = rate_;
        } else {
            // The stream's own samples: float or 16-bit PCM only.
            switch (codec_->sample_fmt) {
                case AV_SAMPLE_FMT_FLT:
                case AV_SAMPLE_FMT_FLTP: output_ = Output::Float; break;
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P: output_ = Output::Int16; break;
                case AV_SAMPLE_FMT_S32:
                case AV_SAMPLE_FMT_S32P:
                    return fail(Kind::Unsupported, path,
                                fmt::format("unsupported PCM bit depth: {}",
                                            codec_->bits_per_raw_sample > 0 ? codec_->bits_per_raw_sample : 32));
                default: {
                    const char* name = av_get_sample_fmt_name(codec_->sample_fmt);
                    return fail(Kind::Unsupported, path,
                                fmt::format("unexpected audio output subtype: {}", name ? name : "none"));
                }
            }
            source_rate_ = static_cast<std::uint32_t>(codec_->sample_rate);
        }

        std::int64_t duration_us = AV_NOPTS_VALUE;
        if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
            duration_us = av_rescale_q(stream_->duration, stream_->time_base, AVRational{1, AV_TIME_BASE});
        } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
            duration_us = format_->duration;
        }
        if (duration_us != AV_NOPTS_VALUE) {
            known_length_ = static_cast<std::int64_t>(static_cast<i128>(duration_us) * rate_ / AV_TIME_BASE);
        }
        timestamp_slack_ = 1 + static_cast<std::int64_t>(
                                   (static_cast<i128>(stream_->time_base.num) * source_rate_ + stream_->time_base.den - 1) /
                                   stream_->time_base.den);
        start_time_ = stream_->start_time != AV_NOPTS_VALUE && stream_->start_time > 0 ? stream_->start_time : 0;
        return {};
    }

    std::expected<std::size_t, MediaError> read(std::span<float> out) override {
        if (!anchored_) {
            if (auto r = anchor(std::nullopt); !r) return std::unexpected(r.error());
        }
        const std::size_t wanted = out.size() / channels_;
        std::size_t written = 0;
        if (source_rate_ == rate_) {
            while (written < wanted) {
                if (pending() == 0) {
                    if (end_of_stream_) break;
                    auto added = refill();
                    if (!added) return std::unexpected(added.error());
                    if (!*added) break;
                    continue;
                }
                const std::int64_t h = buffer_start_;
                const std::int64_t c = position_;
                if (h < c) {
                    const auto drop = static_cast<std::size_t>(std::min<std::int64_t>(pending(), c - h));
                    consumed_ += drop;
                    buffer_start_ += static_cast<std::int64_t>(drop);
                } else if (c < h) {
                    const auto n = static_cast<std::size_t>(
                        std::min<std::int64_t>(static_cast<std::int64_t>(wanted - written), h - c));
                    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(written * channels_), n * channels_, 0.0F);
                    written += n;
                    position_ += static_cast<std::int64_t>(n);
                } else {
                    const std::size_t n = std::min(wanted - written, pending());
                    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_ * channels_),
                                n * channels_,
                                out.begin() + static_cast<std::ptrdiff_t>(written * channels_));
                    consumed_ += n;
                    buffer_start_ += static_cast<std::int64_t>(n);
                    position_ += static_cast<std::int64_t>(n);
                    written += n;
                }
            }
        } else {
            for (; written < wanted; ++written) {
                const i128 scaled = static_cast<i128>(position_) * source_rate_;
                const auto i = static_cast<std::int64_t>(scaled / rate_);
                const float f = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(scaled % rate_)) /
                                                   static_cast<double>(rate_));
                while (!end_of_stream_ && i + 1 >= buffer_start_ + static_cast<std::int64_t>(pending())) {
                    auto added = refill();
                    if (!added) return std::unexpected(added.error());
                    if (!*added) break;
                }
                while (pending() > 0 && buffer_start_ < i) {
                    prev_.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_ * channels_),
                                 buffer_.begin() + static_cast<std::ptrdiff_t>((consumed_ + 1) * channels_));
                    has_prev_ = true;
                    prev_index_ = buffer_start_;
                    ++consumed_;
                    ++buffer_start_;
                }
                if (pending() == 0) break;
                const float* front = buffer_.data() + consumed_ * channels_;
                const float* a = nullptr;
                const float* b = nullptr;
                if (buffer_start_ == i) {
                    a = front;
                    b = pending() > 1 ? front + channels_ : front;
                } else if (buffer_start_ == i + 1) {
                    b = front;
                    a = has_prev_ && prev_index_ == i ? prev_.data() : front;
                }
                float* o = out.data() + written * channels_;
                for (std::size_t ch = 0; ch < channels_; ++ch) {
                    o[ch] = a == nullptr ? 0.0F : a[ch] + (b[ch] - a[ch]) * f;
                }
                ++position_;
            }
        }
        anchored_ = true;
        return written;
    }

    std::expected<void, MediaError> seek(std::int64_t frame) override {
        const std::int64_t a = std::max<std::int64_t>(frame, 0);
        if (anchored_ && a == position_) return {};
        if (anchored_ && a > position_ && a - position_ <= static_cast<std::int64_t>(rate_)) {
            position_ = a;  // the next read drops the frames in between
            return {};
        }
        if (anchored_ && source_rate_ == rate_ && a < position_) {
            const std::int64_t oldest = buffer_start_ - static_cast<std::int64_t>(consumed_);
            if (a >= oldest && a <= buffer_start_ + static_cast<std::int64_t>(pending())) {
                if (a < buffer_start_) {
                    consumed_ -= static_cast<std::size_t>(buffer_start_ - a);
                    buffer_start_ = a;
                }
                position_ = a;
                return {};
            }
        }
        if (fresh_ && a == 0) {
            // Just opened: the demuxer already stands at the start.
            return anchor(0);
        }
        if (known_length_ && a >= *known_length_) {
            clear_buffer();
            end_of_stream_ = true;
            position_ = a;
            anchored_ = true;
            return {};
        }
        const i128 ts = static_cast<i128>(a) * stream_->time_base.den /
                            (static_cast<i128>(rate_) * stream_->time_base.num) +
                        start_time_;
        const int rc = av_seek_frame(format_, stream_index_, static_cast<std::int64_t>(ts), AVSEEK_FLAG_BACKWARD);
        if (rc < 0) return av_fail(Kind::Seek, path_, "av_seek_frame", rc);
        ++demuxer_seeks_;
        fresh_ = false;
        avcodec_flush_buffers(codec_);
        if (swr_ != nullptr) {
            swr_close(swr_);
            if (swr_init(swr_) < 0) return fail(Kind::Seek, path_, "swr_init failed after seek");
        }
        clear_buffer();
        end_of_stream_ = false;
        demuxer_ended_ = false;
        anchored_ = false;
        return anchor(a);
    }

    [[nodiscard]] std::optional<std::int64_t> position() const override {
        if (!anchored_) return std::nullopt;
        return position_;
    }

    [[nodiscard]] std::uint64_t demuxer_seeks() const override { return demuxer_seeks_; }

private:
    [[nodiscard]] std::size_t pending() const { return buffer_.size() / channels_ - consumed_; }

    void clear_buffer() {
        buffer_.clear();
        prev_.clear();
        has_prev_ = false;
        consumed_ = 0;
        buffer_start_ = 0;
    }

    bool make_resampler() {
        AVChannelLayout in_layout{};
        if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&in_layout, static_cast<int>(source_channels_));
        } else if (av_channel_layout_copy(&in_layout, &codec_->ch_layout) < 0) {
            return false;
        }
        AVChannelLayout out_layout{};
        av_channel_layout_default(&out_layout, channels_);
        const int rc = swr_alloc_set_opts2(&swr_, &out_layout, AV_SAMPLE_FMT_FLT, static_cast<int>(rate_),
                                           &in_layout, codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_uninit(&out_layout);
        if (rc < 0 || swr_ == nullptr) return false;
        // libswresample's own downmix and upmix change levels (mono to
        // stereo is -3 dB); the mix wants every channel at unity.
        const std::size_t m = source_channels_;
        std::vector<double> matrix(static_cast<std::size_t>(channels_) * m, 0.0);
        for (std::size_t j = 0; j < channels_; ++j) {
            if (m == channels_) {
                matrix[j * m + j] = 1.0;
            } else if (m == 1) {
                matrix[j * m] = 1.0;
            } else if (channels_ == 1) {
                for (std::size_t k = 0; k < m; ++k) matrix[k] = 1.0 / static_cast<double>(m);
            } else {
                matrix[j * m + source_channel(j, m)] = 1.0;
            }
        }
        if (swr_set_matrix(swr_, matrix.data(), static_cast<int>(m)) < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return false;
        }
        return true;
    }

    std::expected<void, MediaError> anchor(std::optional<std::int64_t> b) {
        if (pending() == 0 && !end_of_stream_) {
            auto added = refill();
            if (!added) return std::unexpected(added.error());
        }
        if (pending() == 0) {
            position_ = b.value_or(0);
        } else {
            const auto l = static_cast<std::int64_t>(
                (static_cast<i128>(buffer_start_) * rate_ + source_rate_ / 2) / source_rate_);
            position_ = b && *b >= l ? *b : l;
        }
        anchored_ = true;
        return {};
    }

    // Index at the buffer's rate of a frame timestamp, to the nearest frame.
    std::int64_t timestamp_index(std::int64_t ts) const {
        if (ts == AV_NOPTS_VALUE) return buffer_start_ + static_cast<std::int64_t>(pending());
        ts = std::max<std::int64_t>(ts - start_time_, 0);
        const i128 num = static_cast<i128>(ts) * stream_->time_base.num * source_rate_;
        const i128 den = stream_->time_base.den;
        return static_cast<std::int64_t>((num + den / 2) / den);
    }

    // Appends converted frames that start at source index `first`.
    void append(const float* interleaved, std::size_t frames, std::int64_t first) {
        if (frames == 0) return;
        if (pending() == 0) {
            const std::int64_t expected = buffer_start_;
            // A timestamp off by no more than its own resolution (Matroska
            // stores milliseconds: 48 frames at 48 kHz) continues the buffer
            // and keeps its history; only a real jump re-anchors it.
            if (buffer_.empty() || first > expected + timestamp_slack_ || first < expected - timestamp_slack_) {
                buffer_.clear();
                consumed_ = 0;
                buffer_start_ = first;
            }
        }
        buffer_.insert(buffer_.end(), interleaved, interleaved + frames * channels_);
    }

    void trim_history() {
        if (consumed_ <= kHistoryFrames) return;
        const std::size_t drop = consumed_ - kHistoryFrames;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
        consumed_ -= drop;
    }

    // Converts the decoded frame in frame_ into the buffer.
    void take_frame() {
        const std::size_t n = static_cast<std::size_t>(frame_->nb_samples);
        if (output_ == Output::Converted) {
            const std::int64_t delay = swr_get_delay(swr_, rate_);
            const int capacity = swr_get_out_samples(swr_, frame_->nb_samples);
            scratch_.resize(static_cast<std::size_t>(std::max(capacity, 0)) * channels_);
            auto* out = reinterpret_cast<std::uint8_t*>(scratch_.data());
            const int got = swr_convert(swr_, &out, capacity, const_cast<const std::uint8_t**>(frame_->extended_data),
                                        frame_->nb_samples);
            if (got > 0) append(scratch_.data(), static_cast<std::size_t>(got),
                                timestamp_index(frame_->best_effort_timestamp) - delay);
            return;
        }
        scratch_.resize(n * channels_);
        const std::size_t m = source_channels_;
        const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame_->format)) != 0;
        auto sample = [&](std::size_t i, std::size_t ch) -> float {
            if (output_ == Output::Float) {
                return planar ? reinterpret_cast<const float*>(frame_->extended_data[ch])[i]
                              : reinterpret_cast<const float*>(frame_->extended_data[0])[i * m + ch];
            }
            const std::int16_t v = planar ? reinterpret_cast<const std::int16_t*>(frame_->extended_data[ch])[i]
                                          : reinterpret_cast<const std::int16_t*>(frame_->extended_data[0])[i * m + ch];
            return static_cast<float>(v) * (1.0F / 32768.0F);
        };
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < channels_; ++j) {
                float v = 0.0F;
                if (m == channels_) {
                    v = sample(i, j);
                } else if (m == 1) {
                    v = sample(i, 0);
                } else if (channels_ == 1) {
                    for (std::size_t k = 0; k < m; ++k) v += sample(i, k);
                    v /= static_cast<float>(m);
                } else {
                    v = sample(i, source_channel(j, m));
                }
                scratch_[i * channels_ + j] = v;
            }
        }
        append(scratch_.data(), n, timestamp_index(frame_->best_effort_timestamp));
    }

    // Decodes until frames are added; false at the end of the stream.
    std::expected<bool, MediaError> refill() {
        if (end_of_stream_) return false;
        fresh_ = false;
        trim_history();
        const std::size_t before = buffer_.size();
        for (int attempt = 0; attempt < kReadBudget; ++attempt) {
            const int rc = avcodec_receive_frame(codec_, frame_);
            if (rc >= 0) {
                take_frame();
                av_frame_unref(frame_);
                if (buffer_.size() > before) return true;
                continue;
            }
            if (rc == AVERROR_EOF) {
                // The resampler still holds the stream's last few frames.
                if (swr_ != nullptr) {
                    const int capacity = swr_get_out_samples(swr_, 0);
                    if (capacity > 0) {
                        scratch_.resize(static_cast<std::size_t>(capacity) * channels_);
                        auto* out = reinterpret_cast<std::uint8_t*>(scratch_.data());
                        const std::int64_t next = buffer_start_ + static_cast<std::int64_t>(pending());
                        const int got = swr_convert(swr_, &out, capacity, nullptr, 0);
                        if (got > 0) append(scratch_.data(), static_cast<std::size_t>(got), next);
                    }
                }
                end_of_stream_ = true;
                return buffer_.size() > before;
            }
            if (rc != AVERROR(EAGAIN)) return av_fail(Kind::Decode, path_, "avcodec_receive_frame", rc);
            if (demuxer_ended_) {
                return fail(Kind::Decode, path_, "the decoder wants data after the end of the stream");
            }
            const int read = av_read_frame(format_, packet_);
            if (read == AVERROR_EOF) {
                demuxer_ended_ = true;
                const int sent = avcodec_send_packet(codec_, nullptr);
                if (sent < 0 && sent != AVERROR_EOF) return av_fail(Kind::Decode, path_, "avcodec_send_packet", sent);
                continue;
            }
            if (read < 0) return av_fail(Kind::Decode, path_, "av_read_frame", read);
            if (packet_->stream_index == stream_index_) {
                const int sent = avcodec_send_packet(codec_, packet_);
                av_packet_unref(packet_);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    return av_fail(Kind::Decode, path_, "avcodec_send_packet", sent);
                }
            } else {
                av_packet_unref(packet_);
            }
        }
        return fail(Kind::Decode, path_, "source reader produced no audio within the read budget");
    }

    std::filesystem::path path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_index_ = -1;
    std::int64_t start_time_ = 0;
    std::int64_t timestamp_slack_ = 1;  // frames one timestamp step may be off by
    Output output_ = Output::Converted;
    std::uint32_t rate_ = 0;
    std::size_t channels_ = 0;
    std::uint32_t source_rate_ = 0;
    std::size_t source_channels_ = 0;

    std::vector<float> buffer_;  // interleaved at channels_, source rate
    std::vector<float> scratch_;
    std::size_t consumed_ = 0;
    std::int64_t buffer_start_ = 0;  // source index of the frame at consumed_
    std::vector<float> prev_;
    bool has_prev_ = false;
    std::int64_t prev_index_ = 0;
    bool anchored_ = false;
    std::int64_t position_ = 0;
    std::optional<std::int64_t> known_length_;
    bool end_of_stream_ = false;
    bool demuxer_ended_ = false;
    std::uint64_t demuxer_seeks_ = 0;
    bool fresh_ = true;  // nothing decoded and no seek since opening
};

}  // namespace

namespace testing {

std::expected<std::unique_ptr<CountingAudioDecoder>, MediaError> open_audio(
    const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels,
    AudioOpenOptions options) {
    if (rate == 0 || channels == 0) {
        return std::unexpected(MediaError{Kind::Unsupported, "zero audio rate or channels"});
    }
    auto decoder = std::make_unique<FfmpegAudioDecoder>();
    if (auto r = decoder->open(path, rate, channels, options); !r) return std::unexpected(r.error());
    return decoder;
}

}  // namespace testing

std::expected<AudioDecoderPtr, MediaError> open_audio(const std::filesystem::path& path,
                                                      std::uint32_t rate, std::uint16_t channels) {
    auto d = testing::open_audio(path, rate, channels, {});
    if (!d) return std::unexpected(d.error());
    return AudioDecoderPtr(std::move(*d));
}

}  // namespace tarvine::decoder
