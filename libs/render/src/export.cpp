#include "tarvine/render/export.hpp"

#include <sys/stat.h>

#include <limits>
#include <optional>
#include <string>

#include "tarvine/decoder/frame.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/resolve.hpp"
#include "tarvine/render/transactional_file.hpp"

namespace tarvine::render::export_ {

namespace {

__extension__ using i128 = __int128;
__extension__ using u128 = unsigned __int128;

using engine::RenderError;

std::unexpected<RenderError> encode_error(core::EncodeError e) {
    return std::unexpected(RenderError{RenderError::Encode{std::move(e)}});
}

std::unexpected<RenderError> io_error(std::string message) {
    return std::unexpected(RenderError{RenderError::Io{std::move(message)}});
}

// Restores the renderer's motion-blur switch on every way out of the loop.
class MotionBlurOn {
public:
    explicit MotionBlurOn(ExportRenderer& r) : renderer_(r), saved_(r.motion_blur()) {
        renderer_.set_motion_blur(true);
    }
    ~MotionBlurOn() { renderer_.set_motion_blur(saved_); }
    MotionBlurOn(const MotionBlurOn&) = delete;
    MotionBlurOn& operator=(const MotionBlurOn&) = delete;

private:
    ExportRenderer& renderer_;
    bool saved_;
};

decoder::DecodedFrame wrap(core::RgbaImage image, core::RationalTime pts) {
    decoder::DecodedFrame frame;
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    decoder::Plane plane;
    plane.data = std::move(image.data);
    plane.stride = 4 * static_cast<std::size_t>(w);
    plane.rows = h;
    std::vector<decoder::Plane> planes;
    planes.push_back(std::move(plane));
    frame.storage = std::move(planes);
    frame.pts = pts;
    frame.coded_width = w;
    frame.coded_height = h;
    frame.visible = {0, 0, w, h};
    frame.pixel_format = decoder::PixelFormat::Rgba8;
    return frame;
}

struct FileId {
    dev_t dev;
    ino_t ino;
};

std::optional<FileId> file_id(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// An export over one of the project's own media files (or a hard link or a
// link to one) would destroy the source it is reading from.
bool overwrites_a_source(const ExportRenderer& renderer, const models::Project& project,
                         const std::filesystem::path& destination) {
    const auto target = file_id(destination);
    if (!target) return false;
    auto same = [&](const std::filesystem::path& p) {
        const auto id = file_id(p);
        return id && id->dev == target->dev && id->ino == target->ino;
    };
    for (const auto& [id, media] : project.media) {
        if (same(media.path)) return true;
    }
    for (const auto& proxy : renderer.proxy_files()) {
        if (same(proxy)) return true;
    }
    return false;
}

}  // namespace

ExportSettings prepare_export(const models::Project& project) {
    const auto [w, h] = resolve::canvas_size(project);
    return ExportSettings{w, h, project.timeline.frame_rate};
}

ExportSettings even_dimensions(ExportSettings settings) {
    auto even = [](std::uint32_t v) {
        v &= ~1U;
        return v < 3 ? 2U : v;
    };
    settings.width = even(settings.width);
    settings.height = even(settings.height);
    return settings;
}

std::uint64_t frame_count(core::RationalTime duration, core::Rational export_rate) {
    const core::Rational d = duration.rate;
    if (!d.valid() || !export_rate.valid()) return 0;
    if (d == export_rate) return duration.value > 0 ? static_cast<std::uint64_t>(duration.value) : 0;
    const i128 numerator = static_cast<i128>(duration.value) * d.den * export_rate.num;
    const i128 divisor = static_cast<i128>(d.num) * export_rate.den;
    if (numerator <= 0) return 0;
    return static_cast<std::uint64_t>((numerator + divisor / 2) / divisor);
}

std::pair<std::int64_t, std::int64_t> audio_samples_of_frame(std::uint64_t v, core::Rational rate) {
    if (!rate.valid()) return {0, 0};
    auto at = [&](u128 frame) {
        const u128 s = frame * static_cast<u128>(rate.den) * kMixRate / static_cast<u128>(rate.num);
        constexpr auto kMax = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(s > kMax ? kMax : s);
    };
    const std::int64_t start = at(v);
    const std::int64_t end = at(static_cast<u128>(v) + 1);
    return {start, std::max(end, start)};
}

encoder::EncoderConfig encoder_config(const models::Project& project, const ExportSettings& settings) {
    encoder::EncoderConfig config;
    if (AudioMix::create(project)) config.audio = encoder::EncoderAudio{kMixRate, kMixChannels};
    config.color_matrix = encoder::ColorMatrix::Bt709;
    config.width = settings.width;
    config.height = settings.height;
    config.frame_rate_num = settings.frame_rate.num;
    config.frame_rate_den = settings.frame_rate.den;
    return config;
}

std::expected<std::uint64_t, RenderError> encode_frames(ExportRenderer& renderer,
                                                        const models::Project& project,
                                                        encoder::VideoEncoder& encoder,
                                                        const ExportSettings& settings,
                                                        const Progress& progress,
                                                        const MixSources& sources) {
    const std::uint64_t total = frame_count(project.timeline.duration(), settings.frame_rate);
    const auto canvas = resolve::canvas_size(project);
    const bool at_canvas_size = canvas.first == settings.width && canvas.second == settings.height;
    MotionBlurOn motion_blur(renderer);
    std::optional<AudioMix> mix = AudioMix::create(project, sources);
    std::vector<float> samples;

    for (std::uint64_t v = 0; v < total; ++v) {
        if (!progress(v, total)) return std::unexpected(RenderError{RenderError::ExportCancelled{}});
        const core::RationalTime at{static_cast<std::int64_t>(v), settings.frame_rate};
        auto image = at_canvas_size
                         ? renderer.render_export_frame(project, at)
                         : renderer.render_export_frame_fitted(project, at, settings.width, settings.height);
        if (!image) return std::unexpected(image.error());
        if (auto written = encoder.write_frame(wrap(std::move(*image), at)); !written) {
            return encode_error(written.error());
        }
        if (mix) {
            const auto [start, end] = audio_samples_of_frame(v, settings.frame_rate);
            samples.resize(2 * static_cast<std::size_t>(end - start));
            if (auto mixed = mix->mix_into(start, samples); !mixed) {
                return std::unexpected(RenderError{RenderError::Decode{mixed.error()}});
            }
            if (auto written = encoder.write_audio(samples, {start, {static_cast<std::int32_t>(kMixRate), 1}});
                !written) {
                // An encoder without sound takes the rest of the video alone.
                if (written.error().kind != core::EncodeError::Kind::Unsupported) {
                    return encode_error(written.error());
                }
                mix.reset();
            }
        }
    }
    if (auto finished = encoder.finish(); !finished) return encode_error(finished.error());
    (void)progress(total, total);
    return total;
}

std::expected<std::uint64_t, RenderError> run_export(ExportRenderer& renderer,
                                                     const models::Project& project,
                                                     const std::filesystem::path& destination,
                                                     ExportSettings settings, const Progress& progress,
                                                     const MixSources& sources) {
    settings = even_dimensions(settings);
    if (overwrites_a_source(renderer, project, destination)) {
        return io_error("export destination is a media file of this project");
    }
    auto staging = transactional_file::stage_export(destination);
    if (!staging) return io_error(staging.error().message);

    const encoder::EncoderConfig config = encoder_config(project, settings);
    auto encoder = encoder::open(staging->file(), config);
    if (!encoder) return encode_error(encoder.error());

    auto frames = encode_frames(renderer, project, **encoder, settings, progress, sources);
    // The file is closed (and, after a failure, abandoned) before the
    // staging folder is committed or removed.
    encoder->reset();
    if (!frames) return frames;
    if (auto committed = transactional_file::commit_export(std::move(*staging)); !committed) {
        return io_error(committed.error().message);
    }
    return frames;
}

std::expected<std::uint64_t, RenderError> export_from_engine(ExportRenderer& renderer,
                                                             const models::Project& project,
                                                             const std::filesystem::path& destination) {
    return run_export(renderer, project, destination, prepare_export(project),
                      [](std::uint64_t, std::uint64_t) { return true; });
}

}  // namespace tarvine::render::export_
