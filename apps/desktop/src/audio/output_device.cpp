#include "audio/output_device.hpp"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <expected>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/core.h>

#include "audio/block_channel.hpp"
#include "audio/export_audio.hpp"
#include "audio/log.hpp"
#include "audio/mixer.hpp"

namespace tarvine::desktop::audio {

// Everything the device's two callbacks see.
struct CallbackContext {
    CallbackContext(BlockReceiver blocks, std::shared_ptr<AudioShared> shared, int device_channels)
        : state(std::move(blocks), std::move(shared)), channels(device_channels) {}

    OutputState state;
    const int channels;
    // Set before we stop the stream, so that the finished callback can tell
    // our stop from a stream that died.
    std::atomic<bool> stopping{false};
};

struct OutputStream::Impl {
    PaStream* stream = nullptr;
    std::unique_ptr<CallbackContext> context;
    std::thread mixer;

    ~Impl() {
        if (stream != nullptr) {
            context->stopping.store(true, std::memory_order_release);
            Pa_AbortStream(stream);
            Pa_CloseStream(stream);
        }
        // The receiver goes with the context, which ends the mixer loop.
        context.reset();
        if (mixer.joinable()) mixer.join();
    }
};

OutputStream::OutputStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OutputStream::~OutputStream() = default;

namespace {

void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
void quiet_jack(const char*) {}

// ALSA and JACK print every failed probe of a device on stderr; without a
// sound card that is dozens of lines at each start.
void silence_backends() {
    snd_lib_error_set_handler(&quiet_alsa);
    jack_set_error_function(&quiet_jack);
    jack_set_info_function(&quiet_jack);
}

std::string pa_error_text(PaError error) {
    std::string text = Pa_GetErrorText(error);
    if (error == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host != nullptr && host->errorText != nullptr && host->errorText[0] != '\0') {
            text += ": ";
            text += host->errorText;
        }
    }
    return text;
}

PaError initialize_once() {
    static const PaError result = [] {
        silence_backends();
        return Pa_Initialize();
    }();
    return result;
}

int on_device_buffer(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* user) {
    auto& context = *static_cast<CallbackContext*>(user);
    const std::size_t samples = static_cast<std::size_t>(frames) *
                                static_cast<std::size_t>(std::max(context.channels, 1));
    fill_output(context.state, std::span<float>(static_cast<float*>(output), samples), context.channels);
    return paContinue;
}

void on_stream_finished(void* user) {
    auto& context = *static_cast<CallbackContext*>(user);
    if (context.stopping.load(std::memory_order_acquire)) return;
    log_stream_error("the output stream stopped by itself");
}

std::expected<OpenedOutput, std::string> try_open(std::shared_ptr<MixSource> source) {
    if (const PaError init = initialize_once(); init != paNoError) {
        return std::unexpected(pa_error_text(init));
    }
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) return std::unexpected(std::string("no default output device"));

    // Sound servers' "default" devices report dozens of channels; the mix is
    // stereo.
    const int channels = std::min(info->maxOutputChannels, 2);
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = channels;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowOutputLatency;
    params.hostApiSpecificStreamInfo = nullptr;
    if (channels < 1 ||
        Pa_IsFormatSupported(nullptr, &params, static_cast<double>(kSampleRate)) != paFormatIsSupported) {
        return std::unexpected(fmt::format("no f32 output config at {} Hz", kSampleRate));
    }

    auto [command_sender, command_receiver] = make_command_channel();
    auto [block_sender, block_receiver] = make_block_channel(kBlockChannelCapacity);
    auto shared = std::make_shared<AudioShared>();
    auto impl = std::make_unique<OutputStream::Impl>();
    impl->context = std::make_unique<CallbackContext>(std::move(block_receiver), shared, channels);

    PaStream* stream = nullptr;
    if (const PaError e = Pa_OpenStream(&stream, nullptr, &params, static_cast<double>(kSampleRate),
                                        paFramesPerBufferUnspecified, paNoFlag, &on_device_buffer,
                                        impl->context.get());
        e != paNoError) {
        return std::unexpected(pa_error_text(e));
    }
    impl->stream = stream;  // closed by Impl from here on
    Pa_SetStreamFinishedCallback(stream, &on_stream_finished);
    if (const PaError e = Pa_StartStream(stream); e != paNoError) {
        return std::unexpected(pa_error_text(e));
    }
    try {
        impl->mixer = start_mixer_thread(std::move(command_receiver), std::move(block_sender), std::move(source));
    } catch (const std::system_error& e) {
        return std::unexpected(e.code().message());
    }

    logger().info("audio output ready sample_rate={} device_channels={}", kSampleRate, channels);
    OpenedOutput opened;
    opened.handle.mixer.emplace(std::move(command_sender));
    opened.handle.shared = std::move(shared);
    opened.handle.sample_rate = static_cast<std::uint32_t>(kSampleRate);
    opened.stream = std::make_unique<OutputStream>(std::move(impl));
    return opened;
}

}  // namespace

OpenedOutput open_output(std::shared_ptr<MixSource> source) {
    auto opened = try_open(std::move(source));
    if (opened) return std::move(*opened);
    logger().warn("audio output unavailable, playback clock falls back to wall time: {}", opened.error());
    return OpenedOutput{};
}

OpenedOutput open_output() {
    return open_output(std::make_shared<ExportAudioSource>());
}

}  // namespace tarvine::desktop::audio
