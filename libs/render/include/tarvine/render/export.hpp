#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "tarvine/core/image.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/encoder/video_encoder.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/render/audio_mix.hpp"

namespace tarvine::models {
struct Project;
}

// `export` is a keyword, hence the underscore.
namespace tarvine::render::export_ {

// The video part of an export request.
struct ExportSettings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    core::Rational frame_rate;
    bool operator==(const ExportSettings&) const = default;
};

// Called before every frame with (frame index, frame count) and once more at
// the end with (count, count); returning false cancels the export.
using Progress = std::function<bool(std::uint64_t frame, std::uint64_t total)>;

// What the frame loop needs of a renderer: the two export frame calls and
// the motion-blur switch.
class ExportRenderer {
public:
    virtual ~ExportRenderer() = default;

    // The frame at `at`, at the canvas size.
    virtual std::expected<core::RgbaImage, engine::RenderError> render_export_frame(
        const models::Project& project, core::RationalTime at) = 0;
    // The frame at `at`, fitted into exactly width x height.
    virtual std::expected<core::RgbaImage, engine::RenderError> render_export_frame_fitted(
        const models::Project& project, core::RationalTime at, std::uint32_t width,
        std::uint32_t height) = 0;

    [[nodiscard]] virtual bool motion_blur() const = 0;
    virtual void set_motion_blur(bool on) = 0;

    // Files that stand in for media (bound proxies): an export must never
    // be written over one of them.
    [[nodiscard]] virtual std::vector<std::filesystem::path> proxy_files() const { return {}; }
};

// The canvas size and the timeline's frame rate.
[[nodiscard]] ExportSettings prepare_export(const models::Project& project);

// Width and height with their lowest bit cleared, at least 2 each.
[[nodiscard]] ExportSettings even_dimensions(ExportSettings settings);

// Frames at `export_rate` covering a timeline of `duration`, rounded half
// away from zero; 0 for an invalid rate or a negative duration.
[[nodiscard]] std::uint64_t frame_count(core::RationalTime duration, core::Rational export_rate);

// The 48 kHz sample frames [start, end) that frame v covers; consecutive
// frames tile the sample timeline without gaps.
[[nodiscard]] std::pair<std::int64_t, std::int64_t> audio_samples_of_frame(std::uint64_t v,
                                                                          core::Rational export_rate);

// BT.709, no key-frame spacing, 48 kHz stereo audio when the project sounds.
[[nodiscard]] encoder::EncoderConfig encoder_config(const models::Project& project,
                                                    const ExportSettings& settings);

// The frame loop over an open encoder with normalised settings: renders,
// encodes and mixes every frame, then finishes the encoder.
[[nodiscard]] std::expected<std::uint64_t, engine::RenderError> encode_frames(
    ExportRenderer& renderer, const models::Project& project, encoder::VideoEncoder& encoder,
    const ExportSettings& settings, const Progress& progress, const MixSources& sources = {});

// The whole export: stages the destination, encodes into the staging file
// and replaces the destination only once the encoder has finished. Returns
// the number of frames written.
[[nodiscard]] std::expected<std::uint64_t, engine::RenderError> run_export(
    ExportRenderer& renderer, const models::Project& project,
    const std::filesystem::path& destination, ExportSettings settings, const Progress& progress,
    const MixSources& sources = {});

// The engine's export: the project's own settings, no progress, no cancel.
[[nodiscard]] std::expected<std::uint64_t, engine::RenderError> export_from_engine(
    ExportRenderer& renderer, const models::Project& project,
    const std::filesystem::path& destination);

}  // namespace tarvine::render::export_
