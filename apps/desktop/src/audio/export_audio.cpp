#include "audio/export_audio.hpp"

#include <utility>

#include "tarvine/render/audio_mix.hpp"

namespace tarvine::desktop::audio {
namespace {

class ExportMixState : public MixState {
public:
    explicit ExportMixState(render::AudioMix mix) : mix_(std::move(mix)) {}

    std::expected<void, std::string> decode_source(std::int64_t position,
                                                   std::span<float, kBlockSamples> out) override {
        auto mixed = mix_.mix_into(position, out);
        if (!mixed) return std::unexpected(mixed.error().message());
        return {};
    }

private:
    render::AudioMix mix_;
};

}  // namespace

ExportAudioSource::ExportAudioSource() : sources_(std::make_unique<render::MixSources>()) {}

ExportAudioSource::ExportAudioSource(const render::MixSources& sources)
    : sources_(std::make_unique<render::MixSources>(sources)) {}

ExportAudioSource::~ExportAudioSource() = default;

std::expected<std::unique_ptr<MixState>, std::string> ExportAudioSource::mix_range(
    const models::Project& project) {
    auto mix = render::AudioMix::create(project, *sources_);
    if (!mix) return std::unique_ptr<MixState>();
    return std::make_unique<ExportMixState>(std::move(*mix));
}

}  // namespace tarvine::desktop::audio
