#pragma once

#include <string>

#include "preview_worker/publish.hpp"
#include "ui_contract/project_view_data.hpp"

// The rows the UI reads the project from, built from one projection. Pure
// and Qt-free: the UI thread runs it inside the projection's task.
namespace tarvine::desktop::preview_worker::publish {

[[nodiscard]] ui_contract::ProjectViewData build_project_view(const ProjectProjection& projection);

// A media item's display name: its file stem when that is valid UTF-8,
// else "Media {id}".
[[nodiscard]] std::string path_string(const models::MediaSource& media);

// "04:07" under an hour, "1:02:03" from an hour up, rounded to the nearest
// second; empty when the duration's rate has a part that is not positive.
[[nodiscard]] std::string duration_text(core::RationalTime duration);

// A media duration in timeline frames, rounded half away from zero; 0 when
// either rate has a part that is not positive.
[[nodiscard]] std::int32_t duration_frames(core::RationalTime duration, core::Rational timeline_rate);

}  // namespace tarvine::desktop::preview_worker::publish
