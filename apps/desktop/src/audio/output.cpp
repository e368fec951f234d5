#include "audio/output.hpp"

#include <algorithm>
#include <cstring>

namespace tarvine::desktop::audio {
namespace {

void copy_frames(const float* in, float* out, std::size_t frames, std::size_t channels) {
    switch (channels) {
        case 0:
            return;
        case 1:
            for (std::size_t i = 0; i < frames; ++i) out[i] = (in[2 * i] + in[2 * i + 1]) * 0.5f;
            return;
        case 2:
            std::memcpy(out, in, frames * 2 * sizeof(float));
            return;
        default:
            // Channels past the second stay silent.
            for (std::size_t i = 0; i < frames; ++i) {
                out[i * channels] = in[2 * i];
                out[i * channels + 1] = in[2 * i + 1];
            }
            return;
    }
}

}  // namespace

void fill_output(OutputState& state, std::span<float> out, int channels) {
    AudioShared& shared = *state.shared;
    // Read before the flags: the UI bumps the generation first and then
    // resets the counters for the new play.
    const std::uint64_t generation = shared.generation.load(std::memory_order_acquire);
    const bool playing = shared.playing.load(std::memory_order_acquire);
    const bool scrubbing = shared.scrubbing.load(std::memory_order_acquire);
    if (!playing && !scrubbing) {
        std::fill(out.begin(), out.end(), 0.0f);
        state.blocks.release(state.held);
        state.held = nullptr;
        return;
    }

    const std::size_t ch = channels > 0 ? static_cast<std::size_t>(channels) : 0;
    const std::size_t stride = std::max<std::size_t>(ch, 1);
    if (out.size() < stride) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    const std::size_t frames = out.size() / stride;
    // Mono and stereo frames are written whole; the rest is zeroed after.
    if (ch > 2) std::fill(out.begin(), out.end(), 0.0f);

    std::size_t written = 0;
    bool underran = false;
    while (written < frames) {
        AudioBlock* held = state.held;
        if (held != nullptr && held->sequence == generation && state.read < kBlockSamples) {
            const std::size_t n = std::min(frames - written, (kBlockSamples - state.read) / 2);
            copy_frames(held->samples.data() + state.read, out.data() + written * ch, n, ch);
            written += n;
            state.read += 2 * n;
            continue;
        }
        state.blocks.release(held);
        state.held = nullptr;
        AudioBlock* next = state.blocks.try_receive();
        while (next != nullptr && next->sequence != generation) {
            state.blocks.release(next);
            next = state.blocks.try_receive();
        }
        if (next == nullptr) {
            underran = true;
            break;
        }
        state.held = next;
        state.read = 0;
    }
    if (ch <= 2) std::fill(out.begin() + static_cast<std::ptrdiff_t>(written * ch), out.end(), 0.0f);

    // A play started during this call has reset the counters; what this call
    // played belongs to the old one.
    if (playing && shared.generation.load(std::memory_order_acquire) == generation) {
        shared.frames_played.fetch_add(written, std::memory_order_acq_rel);
        if (underran) shared.underruns.fetch_add(1, std::memory_order_acq_rel);
    }
}

}  // namespace tarvine::desktop::audio
