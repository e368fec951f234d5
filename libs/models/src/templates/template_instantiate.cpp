#include "tarvine/models/template_instantiate.hpp"

#include <utility>

namespace tarvine::models::templates {

std::expected<Project, ModelError> instantiate(const Template& t, std::span<const TemplatePick> picks) {
    const std::vector<ClipId> slot_ids = fill_slots(t.project);
    if (picks.size() > slot_ids.size()) {
        return std::unexpected(model_error::PickCountMismatch{picks.size(), slot_ids.size()});
    }
    Project project = t.project;
    auto project_id = ProjectId::next();
    if (!project_id) {
        return std::unexpected(ModelError(project_id.error()));
    }
    project.id = *project_id;
    const core::Rational timeline_rate = project.timeline.frame_rate;

    for (std::size_t i = 0; i < picks.size(); ++i) {
        const ClipId slot = slot_ids[i];
        const TemplatePick& pick = picks[i];
        const Clip* clip = project.clip(slot);
        if (clip == nullptr) {
            return std::unexpected(model_error::UnknownClip{slot});
        }
        const PickKind kind = pick_kind(pick.media);
        if (!slot_takes(clip->replaceable->accepts, kind)) {
            return std::unexpected(model_error::SlotMediaMismatch{slot, clip->replaceable->accepts, kind});
        }
        const float* speed_constant = clip->speed_curve.constant_value();
        // A NaN constant compares unequal and is refused with the rest.
        if (clip->reversed || speed_constant == nullptr || !(*speed_constant == 1.0F)) {
            return std::unexpected(model_error::SlotRetimed{slot});
        }
        const core::Rational media_rate = pick.media.frame_rate;
        auto need = slot_media_need(slot, clip->timeline.duration.value, timeline_rate, clip->speed,
                                    media_rate);
        if (!need) {
            return std::unexpected(need.error());
        }
        auto start = slot_media_start(pick.start, media_rate);
        if (!start) {
            return std::unexpected(start.error());
        }
        if (*start < 0) {
            return std::unexpected(model_error::SlotTooShort{slot});
        }
        if (!pick.media.is_image &&
            __extension__ static_cast<__int128>(*start) + *need > pick.media.duration.value) {
            return std::unexpected(model_error::SlotTooShort{slot});
        }

        // The pick keeps its own id unless the template already uses that id
        // for other media: taking it over would make every untouched clip of
        // the template play the user's file.
        MediaSource media = pick.media;
        if (const MediaSource* held = project.find_media(media.id); held != nullptr && *held != media) {
            // The counter normally runs past every id in the pool; a pool
            // built without it must still not lose an entry.
            do {
                auto fresh = MediaId::next();
                if (!fresh) {
                    return std::unexpected(ModelError(fresh.error()));
                }
                media.id = *fresh;
            } while (project.find_media(media.id) != nullptr);
        }
        const MediaId media_id = media.id;
        project.add_media(std::move(media));
        const core::TimeRange range{core::RationalTime{*start, media_rate},
                                    core::RationalTime{*need, media_rate}};
        if (auto r = project.replace_clip_source(slot, media_id, range); !r) {
            return std::unexpected(r.error());
        }
    }
    return project;
}

}  // namespace tarvine::models::templates
