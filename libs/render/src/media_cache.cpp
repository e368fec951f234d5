#include "media_cache.hpp"

#include "tarvine/decoder/still.hpp"
#include "tarvine/decoder/video.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::render {

using engine::RenderError;

MediaCache::MediaCache(VideoOpener opener) : opener_(std::move(opener)) {
    if (!opener_) {
        opener_ = [](const std::filesystem::path& p, decoder::FrameLocation l) { return decoder::ffmpeg::open_video(p, l); };
    }
}

std::expected<decoder::DecodedFrame, RenderError> MediaCache::video_frame(const models::Project& project,
                                                                         models::MediaId media, std::uint32_t slot,
                                                                         core::RationalTime at, bool seek) {
    const std::filesystem::path* proxy = nullptr;
    if (use_proxies_) {
        if (auto it = proxies_.find(media); it != proxies_.end()) proxy = &it->second;
    }
    auto it = decoders_.find({media, slot});
    if (it == decoders_.end()) {
        const models::MediaSource* source = project.find_media(media);
        if (source == nullptr) {
            return std::unexpected(RenderError{RenderError::MediaNotInPool{media}});
        }
        auto opened = opener_(proxy != nullptr ? *proxy : source->path,
                              cpu_frames_ ? decoder::FrameLocation::Cpu : decoder::FrameLocation::Gpu);
        if (!opened) {
            return std::unexpected(RenderError{RenderError::Decode{std::move(opened.error())}});
        }
        it = decoders_.emplace(std::pair{media, slot}, std::move(*opened)).first;
    }
    decoder::VideoDecoder& d = *it->second;
    auto answer = seek ? d.frame_at(at) : d.decode_until(at);
    if (!answer) {
        return std::unexpected(RenderError{RenderError::Decode{std::move(answer.error())}});
    }
    if (*answer) return std::move(**answer);
    auto again = d.frame_at(at);
    if (!again) {
        return std::unexpected(RenderError{RenderError::Decode{std::move(again.error())}});
    }
    if (*again) return std::move(**again);
    return std::unexpected(RenderError{RenderError::NoFrame{media, at}});
}

std::expected<const core::RgbaImage*, RenderError> MediaCache::still_image(const models::Project& project,
                                                                          models::MediaId media) {
    if (auto it = stills_.find(media); it != stills_.end()) return &it->second;
    const models::MediaSource* source = project.find_media(media);
    if (source == nullptr) {
        return std::unexpected(RenderError{RenderError::MediaNotInPool{media}});
    }
    auto img = decoder::load_still(source->path);
    if (!img) {
        return std::unexpected(RenderError{RenderError::Decode{std::move(img.error())}});
    }
    return &stills_.emplace(media, std::move(*img)).first->second;
}

namespace {
template <class Map>
void drop_media(Map& decoders, models::MediaId media) {
    for (auto it = decoders.begin(); it != decoders.end();) {
        it = it->first.first == media ? decoders.erase(it) : std::next(it);
    }
}
}  // namespace

void MediaCache::clear() {
    decoders_.clear();
    stills_.clear();
    proxies_.clear();
}

void MediaCache::invalidate(models::MediaId media) {
    proxies_.erase(media);
    drop_media(decoders_, media);
    stills_.erase(media);
}

void MediaCache::drop_decoders() { decoders_.clear(); }

void MediaCache::bind_proxy(models::MediaId media, std::filesystem::path proxy) {
    proxies_[media] = std::move(proxy);
    drop_media(decoders_, media);
}

void MediaCache::unbind_proxy(models::MediaId media) {
    if (proxies_.erase(media) != 0) drop_media(decoders_, media);
}

void MediaCache::clear_proxies() {
    for (const auto& [media, path] : proxies_) drop_media(decoders_, media);
    proxies_.clear();
}

void MediaCache::set_use_proxies(bool on) {
    if (on == use_proxies_) return;
    use_proxies_ = on;
    for (const auto& [media, path] : proxies_) drop_media(decoders_, media);
}

}  // namespace tarvine::render
