// The video decoder on libavformat/libavcodec. Times handed out are 100-ns
// units at 10,000,000/1 counted from the stream's start, so every caller
// compares them the same way whatever the container's time base.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "log.hpp"
#include "tarvine/decoder/gpu_pool.hpp"
#include "tarvine/decoder/video.hpp"
#include "tarvine/fs/utf8.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace tarvine::decoder {
namespace {

__extension__ using i128 = __int128;

using core::MediaError;
using Kind = core::MediaError::Kind;
using Clock = std::chrono::steady_clock;

constexpr core::Rational kTimeBase{10'000'000, 1};
constexpr AVRational kAvTimeBase{1, 10'000'000};
constexpr int kReadBudget = 1024;

std::string av_text(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

std::unexpected<MediaError> fail(Kind kind, std::string text) {
    return std::unexpected(MediaError{kind, std::move(text)});
}

// value * den * 10^7 / num, truncating toward zero (invalid parts read as 1).
i128 to_100ns(core::RationalTime t) {
    const i128 num = std::max<std::int32_t>(t.rate.num, 1);
    const i128 den = std::max<std::int32_t>(t.rate.den, 1);
    return static_cast<i128>(t.value) * den * 10'000'000 / num;
}

std::int64_t saturate(i128 v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

VideoColor color_of(AVColorRange range, AVColorTransferCharacteristic trc, AVColorSpace space,
                    AVColorPrimaries prim, AVPixelFormat fmt) {
    VideoColor c;
    c.full_range = range == AVCOL_RANGE_JPEG || fmt == AV_PIX_FMT_YUVJ420P;
    switch (trc) {
        case AVCOL_TRC_UNSPECIFIED:
        case AVCOL_TRC_BT709: c.transfer = 0; break;
        case AVCOL_TRC_IEC61966_2_1: c.transfer = 1; break;
        case AVCOL_TRC_SMPTE2084: c.transfer = 2; break;
        case AVCOL_TRC_ARIB_STD_B67: c.transfer = 3; break;
        default: c.transfer = 4; break;
    }
    switch (space) {
        case AVCOL_SPC_UNSPECIFIED:
        case AVCOL_SPC_BT709: c.matrix = 0; break;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: c.matrix = 1; break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: c.matrix = 2; break;
        default: c.matrix = 4; break;
    }
    switch (prim) {
        case AVCOL_PRI_UNSPECIFIED:
        case AVCOL_PRI_BT709: c.primaries = 0; break;
        case AVCOL_PRI_SMPTE170M: c.primaries = 1; break;
        case AVCOL_PRI_BT470BG: c.primaries = 2; break;
        case AVCOL_PRI_BT2020: c.primaries = 3; break;
        case AVCOL_PRI_SMPTE431:
        case AVCOL_PRI_SMPTE432: c.primaries = 4; break;
        default: c.primaries = 5; break;
    }
    return c;
}

bool is_yuv420(int fmt) { return fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P; }

PixelFormat output_format(int fmt) { return is_yuv420(fmt) ? PixelFormat::Yuv420p : PixelFormat::Nv12; }

// Copies `rows` rows of `stride` bytes; the source buffer holds whole
// strides for every row, padding included.
Plane copy_plane(const std::uint8_t* data, int linesize, std::size_t rows) {
    Plane p;
    p.stride = static_cast<std::size_t>(linesize);
    p.rows = rows;
    p.data.assign(data, data + p.stride * rows);
    return p;
}

class FfmpegVideoDecoder final : public testing::CountingVideoDecoder {
public:
    ~FfmpegVideoDecoder() override {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    std::expected<void, MediaError> open(const std::filesystem::path& path, FrameLocation location) {
        location_ = location;
        if (!fs::is_valid_utf8(path.native())) {
            return fail(Kind::Open, "path is not valid UTF-8");
        }
        int rc = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
        if (rc == AVERROR_INVALIDDATA) {
            return fail(Kind::Unsupported, "FFmpeg does not recognize this container format");
        }
        if (rc < 0) return fail(Kind::Open, fmt::format("open failed ({})", av_text(rc)));
        // Any long text file opens as "tty" text art; that is not media.
        if (format_->iformat != nullptr && std::strcmp(format_->iformat->name, "tty") == 0) {
            return fail(Kind::Unsupported, "FFmpeg does not recognize this container format");
        }
        rc = avformat_find_stream_info(format_, nullptr);
        if (rc < 0) return fail(Kind::Open, fmt::format("open failed ({})", av_text(rc)));
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVStream* s = format_->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) has_audio_ = true;
            if (stream_ == nullptr && s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                stream_ = format_->streams[i];
            }
        }
        if (stream_ == nullptr) return fail(Kind::Open, "no video stream");
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (format_->streams[i] != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
        }
        const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (codec == nullptr) return fail(Kind::Unsupported, "no decoder is installed for this codec");
        codec_ = avcodec_alloc_context3(codec);
        if (codec_ == nullptr) return fail(Kind::Open, "open failed (allocation failed)");
        rc = avcodec_parameters_to_context(codec_, stream_->codecpar);
        if (rc < 0) return fail(Kind::Open, fmt::format("open failed ({})", av_text(rc)));
        codec_->thread_count = 0;
        codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        codec_->pkt_timebase = stream_->time_base;
        // The device is tried once per process; this build decodes on the
        // CPU whatever it finds, so a Gpu decoder falls back on its first frame.
        (void)ffmpeg_vaapi::decode_device();
        rc = avcodec_open2(codec_, codec, nullptr);
        if (rc < 0) return fail(Kind::Open, fmt::format("open failed ({})", av_text(rc)));
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (packet_ == nullptr || frame_ == nullptr) return fail(Kind::Open, "open failed (allocation failed)");

        start_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
        read_info();
        log::ffmpeg().info("opened video decoder path={} hardware={} mode={} width={} height={}", path.string(),
                           false, to_string(location), info_.coded_width, info_.coded_height);
        return {};
    }

    const VideoStreamInfo& info() const override { return info_; }
    std::uint64_t seeks() const override { return seeks_; }
    bool has_audio() const override { return has_audio_; }

    std::expected<void, MediaError> seek(core::RationalTime at) override { return seek_100ns(to_100ns(at)); }

    std::expected<std::optional<DecodedFrame>, MediaError> next_frame() override {
        if (end_of_stream_) return std::optional<DecodedFrame>{};
        for (int reads = 0; reads < kReadBudget; ++reads) {
            const int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                auto out = deliver();
                av_frame_unref(frame_);
                if (!out) return std::unexpected(std::move(out.error()));
                return std::optional<DecodedFrame>{std::move(*out)};
            }
            if (rc == AVERROR_EOF) {
                end_of_stream_ = true;
                return std::optional<DecodedFrame>{};
            }
            if (rc != AVERROR(EAGAIN)) {
                end_of_stream_ = true;
                return fail(Kind::Decode, fmt::format("decoding failed ({})", av_text(rc)));
            }
            if (draining_) {
                // A drained decoder that asks for more has nothing left.
                end_of_stream_ = true;
                return std::optional<DecodedFrame>{};
            }
            const int read = av_read_frame(format_, packet_);
            if (read == AVERROR_EOF) {
                draining_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (read < 0) {
                end_of_stream_ = true;
                return fail(Kind::Decode, fmt::format("reading failed ({})", av_text(read)));
            }
            if (packet_->stream_index == stream_->index) {
                const int sent = avcodec_send_packet(codec_, packet_);
                // A damaged packet is skipped, as players do; the next key
                // frame recovers the picture.
                if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet_);
                    end_of_stream_ = true;
                    return fail(Kind::Decode, fmt::format("decoding failed ({})", av_text(sent)));
                }
            }
            av_packet_unref(packet_);
        }
        return fail(Kind::Decode, "decoder produced no frame within the read budget");
    }

    std::expected<std::optional<DecodedFrame>, MediaError> decode_until(core::RationalTime at) override {
        const Clock::time_point start = Clock::now();
        const bool forward = decode_forward(at);
        if (!forward) {
            if (auto s = seek_100ns(to_100ns(at)); !s) return std::unexpected(std::move(s.error()));
        }
        const i128 target = to_100ns(at);
        const double fps = fps_valid() ? static_cast<double>(info_.frame_rate.num) / info_.frame_rate.den : 30.0;
        std::uint64_t frames = 0;
        for (;;) {
            auto f = next_frame();
            if (!f || !*f) return f;
            ++frames;
            const DecodedFrame& frame = **f;
            const i128 pts = frame.pts.value;
            bool accept = pts >= target;
            if (!accept && at.rate.valid()) {
                // One tick short (rounding of the time) counts as there when
                // it is also within half a frame.
                const i128 gap = target - pts;
                accept = gap <= 1 && (!fps_valid() || static_cast<double>(gap) / 1e7 <= 0.5 / fps);
            }
            if (!accept) continue;
            const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (forward) {
                frame_cost_ms_ += 0.3 * (elapsed / static_cast<double>(frames) - frame_cost_ms_);
            } else {
                seek_cost_ms_ += 0.3 * (elapsed - seek_cost_ms_);
            }
            return f;
        }
    }

    std::expected<std::optional<DecodedFrame>, MediaError> frame_at(core::RationalTime at) override {
        std::expected<std::optional<DecodedFrame>, MediaError> answer;
        if (decode_forward(at)) {
            answer = decode_until(at);
        } else {
            if (auto s = seek_100ns(to_100ns(at)); !s) return std::unexpected(std::move(s.error()));
            answer = next_frame();
        }
        if (!answer || *answer) return answer;
        // Past the end: step back up to eight frames for one that exists.
        const core::Rational fps = fps_valid() ? info_.frame_rate : core::Rational{30, 1};
        const std::int64_t k = at.rate.valid() ? core::RationalTime::rescale(at.value, at.rate, fps) : 0;
        for (std::int64_t p = 1; p <= 8; ++p) {
            if (k - p < 0) return std::optional<DecodedFrame>{};
            const i128 t = static_cast<i128>(k - p) * fps.den * 10'000'000 / fps.num;
            if (auto s = seek_100ns(t); !s) return std::unexpected(std::move(s.error()));
            auto f = next_frame();
            if (!f || *f) return f;
        }
        return std::optional<DecodedFrame>{};
    }

private:
    [[nodiscard]] bool fps_valid() const { return info_.frame_rate.valid(); }

    void read_info() {
        const AVCodecParameters* par = stream_->codecpar;
        info_.coded_width = static_cast<std::uint32_t>(std::max(par->width, 0));
        info_.coded_height = static_cast<std::uint32_t>(std::max(par->height, 0));
        info_.width = info_.coded_width;
        info_.height = info_.coded_height;
        const AVRational r = stream_->avg_frame_rate;
        info_.frame_rate = r.num > 0 && r.den > 0 ? core::Rational{r.num, r.den} : core::Rational{30, 1};
        info_.time_base = kTimeBase;
        info_.rotation = 0;
        if (const std::uint8_t* m = av_stream_get_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
            const double deg = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(m));
            if (std::isfinite(deg)) {
                const long q = std::lround(-deg / 90.0);
                info_.rotation = static_cast<std::uint8_t>(((q % 4) + 4) % 4);
            }
        }
        info_.pixel_format = output_format(par->format);
        info_.color = color_of(par->color_range, par->color_trc, par->color_space, par->color_primaries,
                               static_cast<AVPixelFormat>(par->format));
        info_.duration.reset();
        if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
            info_.duration = core::RationalTime{av_rescale_q(stream_->duration, stream_->time_base, kAvTimeBase),
                                                kTimeBase};
        } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
            info_.duration = core::RationalTime{format_->duration * 10, kTimeBase};
        }
    }

    // The rule that keeps playback and scrubbing off the demuxer: decode
    // forward while that is estimated to be cheaper than a seek.
    [[nodiscard]] bool decode_forward(core::RationalTime at) const {
        if (!last_pts_ || !at.rate.valid()) return false;
        const double fps = fps_valid() ? static_cast<double>(info_.frame_rate.num) / info_.frame_rate.den : 30.0;
        const i128 gap = to_100ns(at) - *last_pts_;  // 100-ns units; a tick is one unit
        if (gap <= 0) return false;
        const double estimate = frame_cost_ms_ > 0.0 ? seek_cost_ms_ / frame_cost_ms_ : 0.0;
        double window = (estimate > 0.0 ? estimate : 0.0) / fps;
        // Below 0.2 fps two frames outlast the 10-s cap; the cap wins.
        window = std::min(std::max(window, 2.0 / fps), 10.0);
        const i128 window_100ns = static_cast<i128>(std::floor(window * 1e6)) * 10;
        if (gap > window_100ns) return false;
        if (gap <= 1 && (!fps_valid() || static_cast<double>(gap) / 1e7 <= 0.5 / fps)) return false;
        return true;
    }

    std::expected<void, MediaError> seek_100ns(i128 t) {
        const std::int64_t ts = av_rescale_q(saturate(t), kAvTimeBase, stream_->time_base) + start_;
        const int rc = av_seek_frame(format_, stream_->index, ts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0) {
            // Before the first key frame: start over from the beginning.
            const int again = av_seek_frame(format_, stream_->index, start_, AVSEEK_FLAG_BACKWARD);
            if (again < 0) return fail(Kind::Seek, fmt::format("seek failed ({})", av_text(rc)));
        }
        ++seeks_;
        avcodec_flush_buffers(codec_);
        draining_ = false;
        last_pts_.reset();
        // The demuxer lands on the last key frame however far past the end
        // the time is; a time at or past the duration has no frame to show.
        end_of_stream_ = info_.duration && t >= info_.duration->value;
        return {};
    }

    std::expected<DecodedFrame, MediaError> deliver() {
        const std::int64_t raw = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp
                                                                                 : frame_->pts;
        const std::int64_t pts = raw == AV_NOPTS_VALUE ? (last_pts_ ? *last_pts_ : 0)
                                                       : av_rescale_q(raw - start_, stream_->time_base, kAvTimeBase);
        const auto w = static_cast<std::uint32_t>(frame_->width);
        const auto h = static_cast<std::uint32_t>(frame_->height);
        if (w != info_.coded_width || h != info_.coded_height) {
            // The stream changed size mid-way; keep playing at the new size.
            info_.coded_width = info_.width = w;
            info_.coded_height = info_.height = h;
        }
        info_.pixel_format = output_format(frame_->format);
        info_.color = color_of(frame_->color_range, frame_->color_trc, frame_->colorspace, frame_->color_primaries,
                               static_cast<AVPixelFormat>(frame_->format));
        if (location_ == FrameLocation::Gpu && !zero_copy_off_) {
            zero_copy_off_ = true;
            const MediaError why{Kind::Unsupported, "decoder is on the software path"};
            log::ffmpeg().info("zero-copy GPU output unavailable; delivering CPU planes error={}", why.message());
        }
        DecodedFrame out;
        out.pts = core::RationalTime{pts, kTimeBase};
        out.coded_width = w;
        out.coded_height = h;
        out.visible = {0, 0, w, h};
        out.color = info_.color;
        out.rotation = info_.rotation;
        const std::size_t rows = h;
        const std::size_t chroma_rows = rows - rows / 2;
        std::vector<Plane> planes;
        if (is_yuv420(frame_->format)) {
            out.pixel_format = PixelFormat::Yuv420p;
            planes.push_back(copy_plane(frame_->data[0], frame_->linesize[0], rows));
            planes.push_back(copy_plane(frame_->data[1], frame_->linesize[1], chroma_rows));
            planes.push_back(copy_plane(frame_->data[2], frame_->linesize[2], chroma_rows));
        } else if (frame_->format == AV_PIX_FMT_NV12) {
            out.pixel_format = PixelFormat::Nv12;
            planes.push_back(copy_plane(frame_->data[0], frame_->linesize[0], rows));
            planes.push_back(copy_plane(frame_->data[1], frame_->linesize[1], chroma_rows));
        } else {
            out.pixel_format = PixelFormat::Nv12;
            sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                        frame_->width, frame_->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
            if (sws_ == nullptr) {
                return fail(Kind::Decode, fmt::format("cannot convert {} frames to NV12",
                                                      av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame_->format))));
            }
            const std::size_t stride = (static_cast<std::size_t>(w) + 63) & ~std::size_t{63};
            Plane y{std::vector<std::uint8_t>(stride * rows), stride, rows};
            Plane uv{std::vector<std::uint8_t>(stride * chroma_rows), stride, chroma_rows};
            std::uint8_t* dst[4] = {y.data.data(), uv.data.data(), nullptr, nullptr};
            const int lines[4] = {static_cast<int>(stride), static_cast<int>(stride), 0, 0};
            sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, lines);
            planes.push_back(std::move(y));
            planes.push_back(std::move(uv));
        }
        info_.pixel_format = out.pixel_format;
        out.storage = std::move(planes);
        last_pts_ = pts;
        return out;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
    VideoStreamInfo info_;
    FrameLocation location_ = FrameLocation::Cpu;
    std::optional<std::int64_t> last_pts_;
    std::int64_t start_ = 0;
    double seek_cost_ms_ = 300.0;
    double frame_cost_ms_ = 10.0;
    std::uint64_t seeks_ = 0;
    bool has_audio_ = false;
    bool zero_copy_off_ = false;
    bool end_of_stream_ = false;
    bool draining_ = false;
};

}  // namespace

namespace testing {

std::expected<std::unique_ptr<CountingVideoDecoder>, MediaError> open_counting_video(const std::filesystem::path& path,
                                                                                    FrameLocation location) {
    auto d = std::make_unique<FfmpegVideoDecoder>();
    if (auto r = d->open(path, location); !r) return std::unexpected(std::move(r.error()));
    return d;
}

}  // namespace testing

namespace ffmpeg {

std::expected<VideoDecoderPtr, MediaError> open_video(const std::filesystem::path& path, FrameLocation location) {
    auto d = testing::open_counting_video(path, location);
    if (!d) return std::unexpected(std::move(d.error()));
    return VideoDecoderPtr(std::move(*d));
}

}  // namespace ffmpeg

}  // namespace tarvine::decoder
