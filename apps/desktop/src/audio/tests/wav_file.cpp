#include "audio/tests/wav_file.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tarvine::desktop::audio::testing {

std::string write_wav(const std::filesystem::path& path, std::int64_t frames,
                      const std::function<float(std::int64_t)>& signal) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "wav", path.c_str()) < 0) return "no wav muxer";
    std::string failure;
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) {
        avformat_free_context(format);
        return "new stream";
    }
    AVCodecParameters* par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_PCM_F32LE;
    par->sample_rate = 48000;
    av_channel_layout_default(&par->ch_layout, 2);
    par->bits_per_coded_sample = 32;
    par->block_align = 8;
    par->bit_rate = 48000LL * 2 * 32;
    stream->time_base = AVRational{1, 48000};

    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        avformat_free_context(format);
        return "open " + path.string();
    }
    if (avformat_write_header(format, nullptr) < 0) failure = "write header";

    constexpr std::int64_t kChunk = 4800;
    std::vector<float> samples;
    AVPacket* packet = av_packet_alloc();
    for (std::int64_t at = 0; failure.empty() && at < frames; at += kChunk) {
        const std::int64_t n = std::min(kChunk, frames - at);
        samples.resize(static_cast<std::size_t>(n) * 2);
        for (std::int64_t i = 0; i < n; ++i) {
            const float v = signal(at + i);
            samples[static_cast<std::size_t>(i) * 2] = v;
            samples[static_cast<std::size_t>(i) * 2 + 1] = v;
        }
        if (av_new_packet(packet, static_cast<int>(samples.size() * sizeof(float))) < 0) {
            failure = "packet";
            break;
        }
        std::memcpy(packet->data, samples.data(), samples.size() * sizeof(float));
        packet->stream_index = stream->index;
        packet->pts = packet->dts = av_rescale_q(at, AVRational{1, 48000}, stream->time_base);
        packet->duration = av_rescale_q(n, AVRational{1, 48000}, stream->time_base);
        if (av_interleaved_write_frame(format, packet) < 0) failure = "write samples";
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (failure.empty() && av_write_trailer(format) < 0) failure = "write trailer";
    avio_closep(&format->pb);
    avformat_free_context(format);
    return failure;
}

}  // namespace tarvine::desktop::audio::testing
