// Import, removal and the import probe of the media pool.

#include <limits>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "module_log.hpp"
#include "tarvine/engine/media_actions.hpp"
#include "tarvine/engine/media_probe.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {

namespace import {
namespace {

constexpr core::Rational kStillRate{1000, 1};
constexpr std::int64_t kStillTicks = 5000;  // five seconds at kStillRate

// The probe reports its rate as two unsigned numbers; the model keeps
// signed ones, and a rate with a zero part would make every later source
// range check fail in ways that no longer name the file.
std::expected<core::Rational, EngineError> usable_rate(const MediaProbe& probe,
                                                       const std::filesystem::path& path) {
    constexpr auto max = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (probe.rate_num == 0 || probe.rate_den == 0 || probe.rate_num > max ||
        probe.rate_den > max) {
        return std::unexpected(engine_error::Media{core::MediaError{
            core::MediaError::Kind::Unsupported,
            "frame rate " + std::to_string(probe.rate_num) + "/" + std::to_string(probe.rate_den) +
                " of " + path.string() + " is not usable"}});
    }
    return core::Rational{static_cast<std::int32_t>(probe.rate_num),
                          static_cast<std::int32_t>(probe.rate_den)};
}

}  // namespace

std::expected<std::filesystem::path, EngineError> canonical_path(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    if (ec) {
        return std::unexpected(EngineError::io(ec.message()));
    }
    return canonical;
}

std::expected<models::MediaSource, EngineError> probe_media_source(
    const std::filesystem::path& path) {
    auto probe = probe_media(path);
    if (!probe) {
        return std::unexpected(engine_error::Media{std::move(probe.error())});
    }
    models::MediaSource source;
    if (probe->is_image) {
        source.frame_rate = kStillRate;
        source.duration = {kStillTicks, kStillRate};
        source.has_audio = false;
        source.is_image = true;
    } else {
        auto rate = usable_rate(*probe, path);
        if (!rate) {
            return std::unexpected(std::move(rate.error()));
        }
        source.frame_rate = *rate;
        source.duration = {probe->frames < 1 ? 0 : probe->frames, *rate};
        source.has_audio = probe->has_audio;
        source.is_image = false;
    }
    auto id = models::MediaId::next();
    if (!id) {
        return std::unexpected(EngineError(models::ModelError(id.error())));
    }
    source.id = *id;
    source.path = path;
    source.width = probe->width;
    source.height = probe->height;
    log::module("tarvine_engine::import")
        .debug("probed media path={} width={} height={} frames={} has_audio={}", path.string(),
               source.width, source.height, source.duration.value, source.has_audio);
    return source;
}

}  // namespace import

std::expected<UndoEntryPtr, EngineError> RemoveMediaEntry::run(EditContext& ctx) {
    return action::remove_media(media_, ctx);
}

std::expected<UndoEntryPtr, EngineError> RestoreMediaEntry::run(EditContext& ctx) {
    return action::restore_media(std::move(media_), ctx);
}

namespace action {

std::expected<MediaImport, EngineError> import_media(EditContext& ctx, std::filesystem::path path) {
    if (auto existing = ctx.project.find_media_by_path(path)) {
        return MediaImport{*existing, nullptr};
    }
    auto canonical = import::canonical_path(path);
    if (!canonical) {
        return std::unexpected(std::move(canonical.error()));
    }
    auto source = import::probe_media_source(*canonical);
    if (!source) {
        return std::unexpected(std::move(source.error()));
    }
    const models::MediaId id = ctx.project.add_media(std::move(*source));
    return MediaImport{id, std::make_unique<RemoveMediaEntry>(id)};
}

std::expected<UndoEntryPtr, EngineError> remove_media(models::MediaId media, EditContext& ctx) {
    auto removed = ctx.project.remove_media(media);
    if (!removed) {
        return std::unexpected(EngineError(std::move(removed.error())));
    }
    return std::make_unique<RestoreMediaEntry>(std::move(*removed));
}

UndoEntryPtr restore_media(models::MediaSource media, EditContext& ctx) {
    const models::MediaId id = ctx.project.add_media(std::move(media));
    return std::make_unique<RemoveMediaEntry>(id);
}

}  // namespace action
}  // namespace tarvine::engine
