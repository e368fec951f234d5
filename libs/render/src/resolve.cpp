// The timeline at one time: which clip of each track is visible, active
// transitions, the canvas size, gesture splits and motion-blur samples.

#include "tarvine/render/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"

namespace tarvine::render::resolve {
namespace {

__extension__ using i128 = __int128;

engine::RenderError model_error(models::ModelError e) {
    return engine::RenderError{engine::RenderError::Model{std::move(e)}};
}

std::uint32_t even(std::uint32_t x) { return x < 4 ? 2 : (x & ~1U); }

std::pair<std::uint32_t, std::uint32_t> aspect_size(models::CanvasAspect a) {
    const auto width_for = [](double num, double den) {
        return even(static_cast<std::uint32_t>(std::round(num * 1080.0 / den)));
    };
    switch (a) {
        case models::CanvasAspect::R16x9: return {width_for(16, 9), 1080};
        case models::CanvasAspect::R9x16: return {1080, 1920};
        case models::CanvasAspect::R1x1: return {1080, 1080};
        case models::CanvasAspect::R4x5: return {1080, 1350};
        case models::CanvasAspect::R21x9: return {width_for(21, 9), 1080};
        case models::CanvasAspect::Auto: break;
    }
    return {1920, 1080};
}

// Picks the largest video of the timeline for an automatic canvas. Clips of
// a track come in hash order, so ties within a track go to the earliest
// clip, which keeps the choice stable across runs.
class AutoCanvas {
public:
    explicit AutoCanvas(const models::Project& p) : project_(p) {}

    void offer(const models::Clip& clip) {
        const auto* ref = clip.media_source();
        if (ref == nullptr) {
            return;
        }
        if (ref->media != last_id_ || !looked_up_) {
            last_id_ = ref->media;
            looked_up_ = true;
            const models::MediaSource* m = project_.find_media(ref->media);
            last_ok_ = m != nullptr && !m->is_image && (m->width > 0 || !m->has_audio);
            last_area_ = last_ok_ ? static_cast<std::uint64_t>(m->width) * m->height : 0;
            last_w_ = last_ok_ ? m->width : 0;
            last_h_ = last_ok_ ? m->height : 0;
        }
        if (!last_ok_) {
            return;
        }
        const std::pair<std::int64_t, std::uint64_t> key{clip.timeline.start.value, clip.id.value};
        if (!found_ || last_area_ > area_ || (last_area_ == area_ && track_ == track_best_ && key < best_key_)) {
            found_ = true;
            area_ = last_area_;
            w_ = last_w_;
            h_ = last_h_;
            best_key_ = key;
            track_best_ = track_;
        }
    }
    void next_track() { ++track_; }

    [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> size() const {
        return found_ ? std::pair{even(w_), even(h_)} : std::pair<std::uint32_t, std::uint32_t>{1920, 1080};
    }

private:
    const models::Project& project_;
    models::MediaId last_id_;
    bool looked_up_ = false;
    bool last_ok_ = false;
    std::uint64_t last_area_ = 0;
    std::uint32_t last_w_ = 0;
    std::uint32_t last_h_ = 0;
    bool found_ = false;
    std::uint64_t area_ = 0;
    std::uint32_t w_ = 0;
    std::uint32_t h_ = 0;
    std::pair<std::int64_t, std::uint64_t> best_key_{};
    std::size_t track_ = 0;
    std::size_t track_best_ = 0;
};

// The clip of a track covering `tick`, or the rate mismatch that looking
// for it meets (reported only if the track is resolved without a
// transition).
struct Covering {
    const models::Clip* clip = nullptr;
    std::optional<models::ModelError> error;
};

void offer_clip(Covering& cov, const models::Clip& c, std::int64_t tick, core::Rational rate) {
    if (cov.error) {
        return;
    }
    if (c.timeline.start.rate != rate) {
        cov.error = models::ModelError(models::model_error::RateMismatch{rate, c.timeline.start.rate});
        cov.clip = nullptr;
        return;
    }
    const i128 start = c.timeline.start.value;
    if (cov.clip == nullptr && start <= tick && tick < start + c.timeline.duration.value) {
        cov.clip = &c;
    }
}

std::int64_t clamp_into(const models::Clip& c, std::int64_t tick) {
    const std::int64_t start = c.timeline.start.value;
    const i128 last = static_cast<i128>(start) + c.timeline.duration.value - 1;
    return static_cast<std::int64_t>(std::clamp<i128>(tick, start, std::max<i128>(last, start)));
}

// The track's active transition item, none when no transition is active or
// it cannot be drawn, or the model error that ends the resolution.
std::expected<std::optional<ResolvedItem>, engine::RenderError> transition_item(
    const models::Project& project, const models::Track& track, std::int64_t tick, float w, float h,
    const engine::LiveOverrides& overrides) {
    for (const models::Transition& tr : track.transitions) {
        const models::Clip* out = track.clip(tr.left);
        if (out == nullptr) {
            return std::unexpected(model_error(models::model_error::UnknownClip{tr.left}));
        }
        const models::Clip* in = track.clip(tr.right);
        if (in == nullptr) {
            return std::unexpected(model_error(models::model_error::UnknownClip{tr.right}));
        }
        const i128 out_end = static_cast<i128>(out->timeline.start.value) + out->timeline.duration.value;
        if (out_end != in->timeline.start.value) {
            continue;
        }
        const std::int64_t d = tr.duration;
        const std::int64_t cut = in->timeline.start.value;
        const i128 start_w = static_cast<i128>(cut) - d / 2;
        if (!(start_w <= tick && tick < start_w + d)) {
            continue;
        }
        auto a = sample_params(project, *out, clamp_into(*out, tick), w, h, overrides);
        if (!a) {
            return std::unexpected(a.error());
        }
        auto b = sample_params(project, *in, clamp_into(*in, tick), w, h, overrides);
        if (!b) {
            return std::unexpected(b.error());
        }
        if (!*a || !*b || (*a)->is<content::Adjustment>() || (*b)->is<content::Adjustment>()) {
            return std::optional<ResolvedItem>{};
        }
        ResolvedItem item;
        item.position = {w / 2.0F, h / 2.0F};
        item.size = {w, h};
        item.content = content::Transition{
            tr.transition_id, Box<ResolvedItem>(std::move(**a)), Box<ResolvedItem>(std::move(**b)),
            static_cast<float>(static_cast<double>(tick - start_w) / static_cast<double>(d))};
        return std::optional<ResolvedItem>{std::move(item)};
    }
    return std::optional<ResolvedItem>{};
}

}  // namespace

std::int64_t tick_of(core::RationalTime time, core::Rational rate) {
    return core::RationalTime::rescale(time.value, time.rate, rate);
}

std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project) {
    const models::Timeline& tl = project.timeline;
    if (tl.canvas.aspect != models::CanvasAspect::Auto) {
        return aspect_size(tl.canvas.aspect);
    }
    AutoCanvas auto_canvas(project);
    for (const models::TrackId id : tl.order) {
        const models::Track* track = tl.track(id);
        if (track == nullptr || track->kind == models::TrackKind::Audio) {
            continue;
        }
        for (const auto& [cid, clip] : track->clips) {
            auto_canvas.offer(clip);
        }
        auto_canvas.next_track();
    }
    return auto_canvas.size();
}

std::expected<ResolvedFrame, engine::RenderError> resolve_frame(const models::Project& project,
                                                                core::RationalTime time,
                                                                const engine::LiveOverrides& overrides) {
    const models::Timeline& tl = project.timeline;
    ResolvedFrame frame;
    frame.rate = tl.frame_rate;
    frame.tick = tick_of(time, tl.frame_rate);
    frame.background = Rgba8{tl.canvas.background[0], tl.canvas.background[1], tl.canvas.background[2], 255};

    // One walk over every clip finds both the automatic canvas size and each
    // track's covering clip: the clip maps are the bulk of the memory read.
    const bool auto_size = tl.canvas.aspect == models::CanvasAspect::Auto;
    AutoCanvas auto_canvas(project);
    struct TrackScan {
        const models::Track* track;
        Covering covering;
    };
    std::vector<TrackScan> scans;
    scans.reserve(tl.order.size());
    for (const models::TrackId id : tl.order) {
        const models::Track* track = tl.track(id);
        if (track == nullptr || track->kind == models::TrackKind::Audio) {
            continue;
        }
        const bool resolve_track = track->enabled;
        if (!resolve_track && !auto_size) {
            continue;
        }
        Covering cov;
        for (const auto& [cid, clip] : track->clips) {
            if (auto_size) {
                auto_canvas.offer(clip);
            }
            if (resolve_track) {
                offer_clip(cov, clip, frame.tick, tl.frame_rate);
            }
        }
        auto_canvas.next_track();
        if (resolve_track) {
            scans.push_back({track, std::move(cov)});
        }
    }
    std::tie(frame.width, frame.height) = auto_size ? auto_canvas.size() : aspect_size(tl.canvas.aspect);
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);

    frame.items.reserve(scans.size());
    for (TrackScan& scan : scans) {
        auto tr = transition_item(project, *scan.track, frame.tick, w, h, overrides);
        if (!tr) {
            return std::unexpected(std::move(tr.error()));
        }
        if (*tr) {
            frame.items.push_back(std::move(**tr));
            continue;
        }
        if (scan.covering.error) {
            return std::unexpected(model_error(std::move(*scan.covering.error)));
        }
        if (scan.covering.clip == nullptr) {
            continue;
        }
        auto item = sample_params(project, *scan.covering.clip, frame.tick, w, h, overrides);
        if (!item) {
            return std::unexpected(std::move(item.error()));
        }
        if (*item) {
            frame.items.push_back(std::move(**item));
        }
    }
    return frame;
}

std::expected<std::optional<GestureSplit>, engine::RenderError> split_for_gesture(
    const models::Project& project, core::RationalTime time, models::ClipId clip) {
    engine::LiveOverrides overrides;
    overrides.transform = engine::TransformOverride{clip, engine::TransformSample{}};
    auto frame = resolve_frame(project, time, overrides);
    if (!frame) {
        return std::unexpected(std::move(frame.error()));
    }
    auto& items = frame->items;
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const ResolvedItem& i) { return i.clip == clip; });
    if (at == items.end() || at->is<content::Adjustment>() || at->is<content::Transition>()) {
        return std::optional<GestureSplit>{};
    }
    if (std::any_of(at + 1, items.end(), [](const ResolvedItem& i) { return i.is<content::Adjustment>(); })) {
        return std::optional<GestureSplit>{};
    }
    GestureSplit split;
    const auto shell = [&](Rgba8 background) {
        ResolvedFrame f;
        f.tick = frame->tick;
        f.rate = frame->rate;
        f.width = frame->width;
        f.height = frame->height;
        f.background = background;
        return f;
    };
    split.below = shell(frame->background);
    split.sprite = shell(Rgba8{});
    split.above = shell(Rgba8{});
    split.below.items.assign(items.begin(), at);
    split.sprite.items.push_back(*at);
    split.above.items.assign(at + 1, items.end());
    return std::optional<GestureSplit>{std::move(split)};
}

void attach_motion_samples(const models::Project& project, ResolvedFrame& frame) {
    const auto w = static_cast<float>(frame.width);
    const auto h = static_cast<float>(frame.height);
    for (ResolvedItem& item : frame.items) {
        if (!item.clip || item.raster_sized || item.is<content::Adjustment>() ||
            item.is<content::Transition>()) {
            continue;
        }
        const models::Clip* clip = project.clip(*item.clip);
        if (clip == nullptr) {
            continue;
        }
        item.motion_samples = motion_samples(*clip, frame.tick, frame.rate, w, h, item.size[0], item.size[1]);
    }
}

}  // namespace tarvine::render::resolve
