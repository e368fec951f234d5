// The MP4 writer on libavformat: libx264 for video, FFmpeg's own AAC encoder
// for sound.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tarvine/decoder/frame.hpp"
#include "tarvine/encoder/video_encoder.hpp"
#include "tarvine/encoder/yuv.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

namespace tarvine::encoder {

__extension__ using i128 = __int128;

namespace {

using core::EncodeError;
using Kind = core::EncodeError::Kind;

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

EncodeError av_failure(Kind kind, const char* call, int code) {
    return EncodeError{kind, fmt::format("{} failed: {} ({})", call, av_text(code), code)};
}

std::unexpected<EncodeError> fail(Kind kind, std::string text) {
    return std::unexpected(EncodeError{kind, std::move(text)});
}

// value x from/to rate conversion with truncation toward zero; the exact
// product needs 128 bits (a 100-ns time times a 32-bit denominator).
std::int64_t rescale_truncated(std::int64_t value, std::int64_t mul, std::int64_t div) {
    if (div == 0) return 0;
    const i128 v = static_cast<i128>(value) * mul / div;
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

// The muxer would otherwise follow a link or write through a device node
// the caller named by mistake; only a regular file is ever removed.
void remove_previous_file(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

class FfmpegEncoder final : public VideoEncoder {
public:
    ~FfmpegEncoder() override {
        av_audio_fifo_free(fifo_);
        av_frame_free(&video_frame_);
        av_frame_free(&audio_frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (format_ != nullptr) {
            if (format_->pb != nullptr) avio_closep(&format_->pb);
            avformat_free_context(format_);
        }
    }

    std::expected<void, EncodeError> open(const std::filesystem::path& path,
                                          const EncoderConfig& config) {
        width_ = config.width;
        height_ = config.height;
        rate_num_ = config.frame_rate_num;
        rate_den_ = config.frame_rate_den;
        bt709_ = config.color_matrix != ColorMatrix::Bt601;

        remove_previous_file(path);

        // Always MP4: a staging file may carry no extension to guess from.
        int rc = avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
        if (rc < 0 || format_ == nullptr) {
            return std::unexpected(av_failure(Kind::Start, "avformat_alloc_output_context2", rc));
        }
        const bool global_header = (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;

        if (auto v = open_video(config, global_header); !v) return v;
        if (config.audio) {
            if (auto a = open_audio(*config.audio, global_header); !a) return a;
        }

        packet_ = av_packet_alloc();
        if (packet_ == nullptr) return fail(Kind::Start, "av_packet_alloc failed");

        rc = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) return std::unexpected(av_failure(Kind::Start, "avio_open", rc));
        // The header goes out with the first packet: the mp4 muxer writes it
        // through at once, and a file that cannot take data should fail where
        // data is written, not while the encoder is being set up.
        return {};
    }

    std::expected<void, EncodeError> write_frame(const decoder::DecodedFrame& frame) override {
        if (frame.visible.width != width_ || frame.visible.height != height_) {
            return fail(Kind::Encode, fmt::format("frame {}x{} does not match output {}x{}",
                                                  frame.visible.width, frame.visible.height,
                                                  width_, height_));
        }
        if (frame.pixel_format != decoder::PixelFormat::Rgba8) {
            return fail(Kind::Unsupported, fmt::format("encoder expects Rgba8 frames, got {}",
                                                       decoder::to_string(frame.pixel_format)));
        }
        const auto* planes = frame.planes();
        if (planes == nullptr) return fail(Kind::Unsupported, "encoder needs CPU frames");
        if (planes->empty()) return fail(Kind::Encode, "frame has no plane");
        const decoder::Plane& plane = planes->front();
        // A stride shorter than a row of pixels would let rows overlap and
        // the conversion read past the buffer.
        if (plane.stride / 4 < width_ || plane.data.size() / std::max<std::size_t>(plane.stride, 1) < height_) {
            return fail(Kind::Encode, "frame plane is too small");
        }
        return encode_rgba(plane.data, plane.stride, frame.pts);
    }

private:
    std::expected<void, EncodeError> encode_rgba(std::span<const std::uint8_t> bytes,
                                                 std::size_t stride, core::RationalTime pts) {
        const std::vector<std::uint8_t> nv12 =
            yuv::rgba_to_nv12(bytes, width_, height_, stride, bt709_);
        if (nv12.size() != static_cast<std::size_t>(width_) * height_ * 3 / 2) {
            return fail(Kind::Encode, "frame plane is too small");
        }
        int rc = av_frame_make_writable(video_frame_);
        if (rc < 0) return std::unexpected(av_failure(Kind::Encode, "av_frame_make_writable", rc));
        const std::uint8_t* y = nv12.data();
        const std::uint8_t* uv = nv12.data() + static_cast<std::size_t>(width_) * height_;
        for (std::uint32_t row = 0; row < height_; ++row) {
            std::copy_n(y + static_cast<std::size_t>(row) * width_, width_,
                        video_frame_->data[0] + static_cast<std::ptrdiff_t>(row) * video_frame_->linesize[0]);
        }
        for (std::uint32_t row = 0; row < height_ / 2; ++row) {
            std::copy_n(uv + static_cast<std::size_t>(row) * width_, width_,
                        video_frame_->data[1] + static_cast<std::ptrdiff_t>(row) * video_frame_->linesize[1]);
        }
        // Each frame is placed by its own time, never by a running sum of
        // durations: at 30000/1001 the two disagree.
        video_frame_->pts = pts.rate.valid()
                                ? rescale_truncated(pts.value,
                                                    static_cast<std::int64_t>(pts.rate.den) * rate_num_,
                                                    static_cast<std::int64_t>(pts.rate.num) * rate_den_)
                                : 0;
        rc = avcodec_send_frame(video_, video_frame_);
        if (rc < 0) return std::unexpected(av_failure(Kind::Encode, "avcodec_send_frame", rc));
        return drain(video_, video_stream_, Kind::Encode, "avcodec_receive_packet");
    }

public:
    std::expected<void, EncodeError> write_audio(std::span<const float> samples,
                                                 core::RationalTime start) override {
        if (audio_ == nullptr) return fail(Kind::Unsupported, "this encoder has no audio track");
        if (samples.empty()) return {};
        const std::size_t channels = audio_channels_;
        if (channels == 0 || samples.size() % channels != 0) {
            return fail(Kind::Encode, "audio block length is not a frame multiple");
        }
        if (!audio_started_) {
            // Later frames are stamped by the running sample count, so the
            // encoder's priming ends up in the file's edit list.
            next_audio_pts_ = start.rate.valid()
                                  ? rescale_truncated(start.value,
                                                      static_cast<std::int64_t>(start.rate.den) * sample_rate_,
                                                      start.rate.num)
                                  : 0;
            audio_started_ = true;
        }
        const std::size_t frames = samples.size() / channels;
        planar_.resize(channels);
        std::vector<void*> planes(channels);
        for (std::size_t c = 0; c < channels; ++c) {
            planar_[c].resize(frames);
            planes[c] = planar_[c].data();
        }
        // The file's sound is the 16-bit quantisation of the mix, whatever
        // precision the AAC encoder works in.
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                planar_[c][i] = static_cast<float>(pcm_s16(samples[i * channels + c])) / 32768.0F;
            }
        }
        const int written = av_audio_fifo_write(fifo_, planes.data(), static_cast<int>(frames));
        if (written < static_cast<int>(frames)) {
            return std::unexpected(av_failure(Kind::Encode, "av_audio_fifo_write", written < 0 ? written : AVERROR(ENOMEM)));
        }
        const int frame_size = audio_->frame_size;
        while (av_audio_fifo_size(fifo_) >= frame_size) {
            if (auto r = send_audio_frame(frame_size, Kind::Encode, "avcodec_send_frame"); !r) return r;
        }
        return {};
    }

    std::expected<void, EncodeError> finish() override {
        if (finish_result_) return *finish_result_;
        finish_result_ = finalize();
        return *finish_result_;
    }

private:
    std::expected<void, EncodeError> open_video(const EncoderConfig& config, bool global_header) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) {
            return fail(Kind::Start, "no H.264 encoder (libx264) in this FFmpeg build");
        }
        video_ = avcodec_alloc_context3(codec);
        if (video_ == nullptr) return fail(Kind::Start, "avcodec_alloc_context3 failed");
        video_->width = static_cast<int>(config.width);
        video_->height = static_cast<int>(config.height);
        video_->time_base = AVRational{config.frame_rate_den, config.frame_rate_num};
        video_->framerate = AVRational{config.frame_rate_num, config.frame_rate_den};
        video_->pix_fmt = AV_PIX_FMT_NV12;
        video_->bit_rate = bit_rate(config.width, config.height, config.frame_rate_num,
                                    config.frame_rate_den);
        if (config.keyframe_spacing) {
            video_->gop_size = static_cast<int>(std::max<std::uint32_t>(*config.keyframe_spacing, 1));
        }
        video_->color_range = AVCOL_RANGE_MPEG;
        video_->color_trc = AVCOL_TRC_BT709;
        video_->colorspace = bt709_ ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        video_->color_primaries = bt709_ ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        if (global_header) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video_->priv_data, "preset", "medium", 0);

        int rc = avcodec_open2(video_, codec, nullptr);
        if (rc < 0) return std::unexpected(av_failure(Kind::Start, "avcodec_open2", rc));
        video_stream_ = avformat_new_stream(format_, nullptr);
        if (video_stream_ == nullptr) return fail(Kind::Start, "avformat_new_stream failed");
        video_stream_->time_base = video_->time_base;
        rc = avcodec_parameters_from_context(video_stream_->codecpar, video_);
        if (rc < 0) {
            return std::unexpected(av_failure(Kind::Start, "avcodec_parameters_from_context", rc));
        }

        video_frame_ = av_frame_alloc();
        if (video_frame_ == nullptr) return fail(Kind::Start, "av_frame_alloc failed");
        video_frame_->format = AV_PIX_FMT_NV12;
        video_frame_->width = video_->width;
        video_frame_->height = video_->height;
        video_frame_->color_range = AVCOL_RANGE_MPEG;
        video_frame_->colorspace = video_->colorspace;
        video_frame_->color_primaries = video_->color_primaries;
        video_frame_->color_trc = video_->color_trc;
        rc = av_frame_get_buffer(video_frame_, 0);
        if (rc < 0) return std::unexpected(av_failure(Kind::Start, "av_frame_get_buffer", rc));
        return {};
    }

    std::expected<void, EncodeError> open_audio(const EncoderAudio& config, bool global_header) {
        if (config.sample_rate == 0 || config.channels == 0) {
            return fail(Kind::Unsupported, "invalid audio config");
        }
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (codec == nullptr) return fail(Kind::Start, "no AAC encoder in this FFmpeg build");
        audio_ = avcodec_alloc_context3(codec);
        if (audio_ == nullptr) return fail(Kind::Start, "avcodec_alloc_context3 failed");
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->sample_rate = static_cast<int>(config.sample_rate);
        av_channel_layout_default(&audio_->ch_layout, config.channels);
        audio_->bit_rate = 128'000;
        audio_->time_base = AVRational{1, static_cast<int>(config.sample_rate)};
        if (global_header) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(audio_, codec, nullptr);
        if (rc < 0) return std::unexpected(av_failure(Kind::Start, "avcodec_open2", rc));
        audio_stream_ = avformat_new_stream(format_, nullptr);
        if (audio_stream_ == nullptr) return fail(Kind::Start, "avformat_new_stream failed");
        audio_stream_->time_base = audio_->time_base;
        rc = avcodec_parameters_from_context(audio_stream_->codecpar, audio_);
        if (rc < 0) {
            return std::unexpected(av_failure(Kind::Start, "avcodec_parameters_from_context", rc));
        }
        audio_channels_ = config.channels;
        sample_rate_ = config.sample_rate;
        fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, config.channels, audio_->frame_size * 2);
        audio_frame_ = av_frame_alloc();
        if (fifo_ == nullptr || audio_frame_ == nullptr) {
            return fail(Kind::Start, "audio buffer allocation failed");
        }
        return {};
    }

    // Sends `count` samples from the FIFO as one frame (the last one of a
    // file may be short).
    std::expected<void, EncodeError> send_audio_frame(int count, Kind kind, const char* call) {
        av_frame_unref(audio_frame_);
        audio_frame_->nb_samples = count;
        audio_frame_->format = AV_SAMPLE_FMT_FLTP;
        audio_frame_->sample_rate = audio_->sample_rate;
        int rc = av_channel_layout_copy(&audio_frame_->ch_layout, &audio_->ch_layout);
        if (rc >= 0) rc = av_frame_get_buffer(audio_frame_, 0);
        if (rc < 0) return std::unexpected(av_failure(kind, "av_frame_get_buffer", rc));
        const int read = av_audio_fifo_read(fifo_, reinterpret_cast<void**>(audio_frame_->data), count);
        if (read < count) {
            return std::unexpected(av_failure(kind, "av_audio_fifo_read", read < 0 ? read : AVERROR_BUG));
        }
        audio_frame_->pts = next_audio_pts_;
        next_audio_pts_ += count;
        rc = avcodec_send_frame(audio_, audio_frame_);
        if (rc < 0) return std::unexpected(av_failure(kind, call, rc));
        return drain(audio_, audio_stream_, kind, "avcodec_receive_packet");
    }

    std::expected<void, EncodeError> drain(AVCodecContext* codec, AVStream* stream, Kind kind,
                                           const char* call) {
        for (;;) {
            int rc = avcodec_receive_packet(codec, packet_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return std::unexpected(av_failure(kind, call, rc));
            // libx264 leaves durations at 0, and the last video sample would
            // then end the track one frame early.
            if (codec == video_ && packet_->duration == 0) packet_->duration = 1;
            // The muxer picks each stream's time base while writing the header.
            if (auto h = write_header(kind, call); !h) return h;
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            rc = av_interleaved_write_frame(format_, packet_);
            if (rc < 0) return std::unexpected(av_failure(kind, "av_interleaved_write_frame", rc));
        }
    }

    std::expected<void, EncodeError> write_header(Kind kind, const char* call) {
        if (header_written_) return {};
        header_written_ = true;
        const int rc = avformat_write_header(format_, nullptr);
        if (rc < 0) return std::unexpected(av_failure(kind, call, rc));
        return {};
    }

    std::expected<void, EncodeError> finalize() {
        if (audio_ != nullptr) {
            const int rest = av_audio_fifo_size(fifo_);
            if (rest > 0) {
                if (auto r = send_audio_frame(rest, Kind::Encode, "Finalize"); !r) return r;
            }
            int rc = avcodec_send_frame(audio_, nullptr);
            if (rc < 0) return std::unexpected(av_failure(Kind::Encode, "Finalize", rc));
            if (auto r = drain(audio_, audio_stream_, Kind::Encode, "Finalize"); !r) return r;
        }
        int rc = avcodec_send_frame(video_, nullptr);
        if (rc < 0) return std::unexpected(av_failure(Kind::Encode, "Finalize", rc));
        if (auto r = drain(video_, video_stream_, Kind::Encode, "Finalize"); !r) return r;
        if (auto h = write_header(Kind::Encode, "Finalize"); !h) return h;
        rc = av_write_trailer(format_);
        if (rc >= 0 && format_->pb->error < 0) rc = format_->pb->error;
        const int close_rc = avio_closep(&format_->pb);
        if (rc >= 0) rc = close_rc;
        if (rc < 0) return std::unexpected(av_failure(Kind::Encode, "Finalize", rc));
        return {};
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    AVFrame* video_frame_ = nullptr;
    AVFrame* audio_frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    std::vector<std::vector<float>> planar_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::int32_t rate_num_ = 0;
    std::int32_t rate_den_ = 1;
    bool bt709_ = true;
    std::uint16_t audio_channels_ = 0;
    std::uint32_t sample_rate_ = 0;
    bool audio_started_ = false;
    bool header_written_ = false;
    std::int64_t next_audio_pts_ = 0;
    std::optional<std::expected<void, EncodeError>> finish_result_;
};

}  // namespace

std::expected<VideoEncoderPtr, core::EncodeError> open(const std::filesystem::path& path,
                                                       const EncoderConfig& config) {
    if (config.width == 0 || config.height == 0) return fail(Kind::Unsupported, "zero output dimensions");
    if (config.width % 2 != 0 || config.height % 2 != 0) {
        return fail(Kind::Unsupported, fmt::format("H.264 output size must be even, got {}x{}",
                                                   config.width, config.height));
    }
    if (config.frame_rate_num < 1 || config.frame_rate_den < 1) {
        return fail(Kind::Unsupported, "invalid frame rate");
    }
    auto encoder = std::make_unique<FfmpegEncoder>();
    if (auto r = encoder->open(path, config); !r) return std::unexpected(r.error());
    return encoder;
}

}  // namespace tarvine::encoder
