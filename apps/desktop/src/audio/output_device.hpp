#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "audio/protocol.hpp"
#include "audio/mix_source.hpp"
#include "audio/output.hpp"

namespace tarvine::desktop::audio {

// What the playback and scrub handlers and the preview worker hold; copies
// share the sender and the state.
struct AudioHandle {
    // Absent when there is no audio output.
    std::optional<CommandSender> mixer;
    std::shared_ptr<AudioShared> shared = std::make_shared<AudioShared>();
    // 48000 with an output, 0 without (the playback clock then runs on wall
    // time).
    std::uint32_t sample_rate = 0;
};

// The running output stream with its mixer thread. Dropping it stops the
// stream, which ends the mixer thread, and waits for that thread.
class OutputStream {
public:
    struct Impl;
    explicit OutputStream(std::unique_ptr<Impl> impl);
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;
    ~OutputStream();

private:
    std::unique_ptr<Impl> impl_;
};

struct OpenedOutput {
    AudioHandle handle;
    // Null when the output could not be opened.
    std::unique_ptr<OutputStream> stream;
};

// Opens the default output device as 32-bit float stereo (mono on a mono
// device) at 48 kHz, starts the mixer thread on `source` and the stream.
// Never fails: without a usable device it logs why and returns a handle
// without sender and with sample rate 0.
OpenedOutput open_output(std::shared_ptr<MixSource> source);

// The same, playing the export's mixdown (ExportAudioSource).
OpenedOutput open_output();

}  // namespace tarvine::desktop::audio
