#include "preview_worker/publish.hpp"

#include <system_error>

#include <fmt/format.h>

#include "preview_worker/log.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

constexpr std::string_view kPublishTarget = "tarvine_desktop::preview_worker::publish";

// Invalid UTF-8 sequences become U+FFFD.
std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            min = 0x10000;
        }
        bool ok = len != 0 && i + len <= bytes.size();
        std::uint32_t cp = ok ? (c & (0x7F >> len)) : 0;
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string file_stem_text(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return name == ".." ? name : std::string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return lossy_utf8(name);
    return lossy_utf8(std::string_view(name).substr(0, dot));
}

namespace publish {

ProjectProjection make_projection(engine::Engine& engine) {
    ProjectProjection p;
    const models::Project& project = engine.project();
    const auto& timeline = project.timeline;
    for (const models::TrackId id : timeline.order) {
        const models::Track* track = timeline.track(id);
        if (track == nullptr) continue;
        for (const auto& [clip_id, clip] : track->clips) {
            const models::Generator* generator = clip.generator();
            if (generator == nullptr) continue;
            auto size = engine.render_clip_raster(*generator, 0);
            if (size && size->first != 0 && size->second != 0) p.generator_sizes.emplace(clip_id, *size);
        }
    }
    for (const auto& [media_id, media] : project.media_iter()) {
        // Only whether the path can be examined: a folder there counts as present.
        std::error_code ec;
        const auto status = std::filesystem::status(media.path, ec);
        if (ec || !std::filesystem::exists(status)) p.missing_media.insert(media_id);
    }
    const auto [cw, ch] = engine.renderer().canvas_size(project);
    p.canvas_width = cw;
    p.canvas_height = ch;
    p.project = project;
    if (const auto& bound = engine.binding()) {
        p.has_file = true;
        p.file_stem = file_stem_text(*bound);
        p.file_path = lossy_utf8(bound->string());
    }
    p.can_undo = engine.history().undo_len() != 0;
    p.can_redo = engine.history().redo_len() != 0;
    p.dirty = engine.dirty();
    return p;
}

void publish_projection(engine::Engine& engine, const WorkerLinks& links) {
    ProjectProjection projection = make_projection(engine);
    if (links.mixer) {
        // A mixer that has ended drops its copy; the UI is told all the same.
        (void)links.mixer(std::make_shared<const models::Project>(projection.project));
    }
    if (!links.timeline) return;
    if (auto posted = links.timeline->publish_projection(std::move(projection)); !posted) {
        log_event(kPublishTarget, spdlog::level::err,
                  fmt::format("failed to publish project projection to UI: {}", posted.error()));
    }
}

void publish_session_error(const WorkerLinks& links, std::string message) {
    if (!links.timeline) return;
    if (auto posted = links.timeline->post_session_error(std::move(message)); !posted) {
        log_event(kPublishTarget, spdlog::level::err,
                  fmt::format("failed to publish session error: {}", posted.error()));
    }
}

void bump_session_epoch(const WorkerLinks& links) {
    if (!links.timeline) return;
    if (auto posted = links.timeline->bump_session_epoch(); !posted) {
        log_event(kPublishTarget, spdlog::level::err,
                  fmt::format("failed to bump session epoch: {}", posted.error()));
    }
}

}  // namespace publish
}  // namespace tarvine::desktop::preview_worker
