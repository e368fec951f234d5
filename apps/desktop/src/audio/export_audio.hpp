#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "audio/mix_source.hpp"

namespace tarvine::render {
struct MixSources;
}

namespace tarvine::desktop::audio {

// Playback mixes with the export's mixdown, so what is heard is what exports:
// every sounding clip with its volume and pan envelopes, fades and speed.
class ExportAudioSource : public MixSource {
public:
    // Files are opened with the FFmpeg audio decoder unless `sources` says
    // otherwise.
    ExportAudioSource();
    explicit ExportAudioSource(const render::MixSources& sources);
    ~ExportAudioSource() override;

    // A project with no sounding clip gives no mix state (silence), not an
    // error.
    std::expected<std::unique_ptr<MixState>, std::string> mix_range(const models::Project& project) override;

private:
    std::unique_ptr<render::MixSources> sources_;
};

}  // namespace tarvine::desktop::audio
