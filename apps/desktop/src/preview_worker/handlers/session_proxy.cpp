#include "preview_worker/handlers/session_proxy.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "preview_worker/log.hpp"

namespace tarvine::desktop::preview_worker::proxy {
namespace {

std::string without_trailing_separator(std::string text) {
    if (text.size() > 1 && text.back() == std::filesystem::path::preferred_separator) text.pop_back();
    return text;
}

}  // namespace

bool same_media_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.native() == b.native()) return true;
    return std::filesystem::path(without_trailing_separator(a.native()))
               .compare(std::filesystem::path(without_trailing_separator(b.native()))) == 0;
}

void proxy_ready(engine::Engine& engine, std::uint64_t media_id, const std::filesystem::path& source_path,
                 const std::filesystem::path& proxy_path, FrameCache& cache, const WorkerLinks& links) {
    const models::MediaId id{media_id};
    const models::MediaSource* media = engine.project().find_media(id);
    if (media == nullptr) {
        log_event(kProxyTarget, spdlog::level::info, "proxy ignored: media left the pool while it generated",
                  {{"media", id.to_string()}});
        return;
    }
    if (!same_media_path(media->path, source_path)) {
        log_event(kProxyTarget, spdlog::level::info, "proxy ignored: media was relinked while it generated",
                  {{"media", id.to_string()}});
        return;
    }
    log_event(kProxyTarget, spdlog::level::info, "preview proxy bound",
              {{"media", id.to_string()}, {"proxy", proxy_path.string()}});
    engine.bind_proxy(id, proxy_path);
    // Frames decoded from the full-size file must not be served again.
    (void)cache.take_all();
    if (links.strips) (void)links.strips(strips::RegisterProxy{media_id, proxy_path});
}

void invalidate(engine::Engine& engine, FrameCache& cache, const WorkerLinks& links) {
    std::vector<const models::MediaSource*> items;
    for (const auto& [id, media] : engine.project().media_iter()) items.push_back(&media);
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->id.value < b->id.value; });
    for (const auto* media : items) engine.unbind_proxy(media->id);
    if (links.strips) (void)links.strips(strips::ClearProxies{});
    (void)cache.take_all();
    for (const auto* media : items) {
        const bool wants_proxy = !media->is_image && !(media->width == 0 && media->has_audio);
        if (!wants_proxy || !links.proxies) continue;
        (void)links.proxies(ProxyRequest{media->path, media->id.value, media->width, media->height});
    }
}

}  // namespace tarvine::desktop::preview_worker::proxy
