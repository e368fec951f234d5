#include "tarvine/decoder/probe.hpp"

#include <cstring>

#include "tarvine/decoder/still.hpp"
#include "tarvine/decoder/video.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tarvine::decoder {
namespace {

__extension__ using i128 = __int128;

// The length of the first sound stream in milliseconds, when the file has
// one and says how long it is.
std::optional<std::int64_t> audio_only_millis(const std::filesystem::path& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<std::int64_t> out;
    if (std::strcmp(format->iformat->name, "tty") != 0 && avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* s = format->streams[index];
            if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
                out = av_rescale_q_rnd(s->duration, s->time_base, AVRational{1, 1000},
                                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
                out = (format->duration + 500) / 1000;
            }
        }
    }
    avformat_close_input(&format);
    return out;
}

// v at n/d in units of fn/fd, to the nearest integer, halves away from zero.
std::int64_t convert(std::int64_t v, core::Rational from, core::Rational to) {
    if (from == to) return v;
    const i128 num = static_cast<i128>(v) * from.den * to.num;
    const auto div = static_cast<i128>(static_cast<std::uint64_t>(from.num) * static_cast<std::uint64_t>(to.den));
    const i128 mag = ((num < 0 ? -num : num) + div / 2) / div;
    const i128 r = num < 0 ? -mag : mag;
    if (r > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

}  // namespace

std::expected<MediaProbe, core::MediaError> probe_media(const std::filesystem::path& path) {
    if (sniff_still_file(path)) {
        auto size = probe_still(path);
        if (!size) return std::unexpected(std::move(size.error()));
        return MediaProbe{{1000, 1}, 0, size->first, size->second, false, true};
    }
    auto video = testing::open_counting_video(path, FrameLocation::Cpu);
    if (!video) {
        if (auto ms = audio_only_millis(path)) {
            return MediaProbe{{1000, 1}, std::max<std::int64_t>(*ms, 0), 0, 0, true, false};
        }
        return std::unexpected(std::move(video.error()));
    }
    const VideoStreamInfo& info = (*video)->info();
    MediaProbe out;
    out.has_audio = (*video)->has_audio();
    const bool odd = (info.rotation & 1U) != 0;
    out.width = odd ? info.height : info.width;
    out.height = odd ? info.width : info.height;
    out.frame_rate = core::Rational::reduced(info.frame_rate);
    out.duration = 0;
    if (info.duration && info.duration->rate.valid() && out.frame_rate.valid()) {
        out.duration = std::max<std::int64_t>(convert(info.duration->value, info.duration->rate, out.frame_rate), 0);
    }
    out.is_image = false;
    return out;
}

}  // namespace tarvine::decoder
