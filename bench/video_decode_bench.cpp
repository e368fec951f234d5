// The video decoder at 1080p H.264: decode_until at every frame time in
// order, next to a bare libavcodec send/receive loop over the same file with
// the same threading, measured in the same run; and scrubbing with frame_at
// at scattered times, in milliseconds a frame with the seeks it made.
// The ratio is our time over the bare loop's (1.1 means 10 % slower).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "tarvine/decoder/video.hpp"

using namespace tarvine;

namespace {

constexpr int kFrames = 120;

const std::filesystem::path& clip() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / "tarvine-bench-1080p.mp4";
        const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=4 -c:v libx264 "
                                "-preset veryfast -g 60 -pix_fmt yuv420p '" + p.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return p;
    }();
    return path;
}

// Every frame of the file through avcodec, nothing kept.
int bare_decode(const std::filesystem::path& p) {
    AVFormatContext* fmt = nullptr;
    avformat_open_input(&fmt, p.c_str(), nullptr, nullptr);
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index) avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) ++frames;
    }
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0) ++frames;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return frames;
}

double ms_of(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeUntilInOrder(benchmark::State& state) {
    const auto& p = clip();
    double bare_ms = 0.0;
    double ours_ms = 0.0;
    int runs = 0;
    for (auto _ : state) {
        bare_ms += ms_of([&] { benchmark::DoNotOptimize(bare_decode(p)); });
        ours_ms += ms_of([&] {
            auto d = decoder::ffmpeg::open_video(p, decoder::FrameLocation::Cpu);
            for (int k = 0; k < kFrames; ++k) {
                auto f = (*d)->decode_until({k, {30, 1}});
                benchmark::DoNotOptimize(f);
            }
        });
        ++runs;
    }
    state.counters["fps"] = kFrames * runs / (ours_ms / 1000.0);
    state.counters["bare_fps"] = kFrames * runs / (bare_ms / 1000.0);
    state.counters["ratio_to_bare_loop"] = ours_ms / bare_ms;
}

void BM_ScrubFrameAt(benchmark::State& state) {
    const auto& p = clip();
    auto d = decoder::testing::open_counting_video(p, decoder::FrameLocation::Cpu);
    std::int64_t requests = 0;
    std::int64_t k = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A hand on the playhead: mostly small steps, now and then a jump.
        k = (k * 37 + 11) % kFrames;
        for (int step = 0; step < 8; ++step) {
            auto f = (*d)->frame_at({(k + step * 2) % kFrames, {30, 1}});
            benchmark::DoNotOptimize(f);
            ++requests;
        }
    }
    const double total_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = total_ms / static_cast<double>(requests);
    state.counters["seeks_per_frame"] = static_cast<double>((*d)->seeks()) / static_cast<double>(requests);
}

}  // namespace

BENCHMARK(BM_DecodeUntilInOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScrubFrameAt)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
