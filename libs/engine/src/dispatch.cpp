#include "tarvine/engine/dispatch.hpp"

#include <string>

#include "actions/edit_dispatch.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/engine/marker_actions.hpp"
#include "tarvine/engine/media_actions.hpp"
#include "tarvine/engine/project_io_actions.hpp"
#include "tarvine/engine/project_setting_actions.hpp"
#include "tarvine/engine/template_actions.hpp"
#include "tarvine/engine/transition_actions.hpp"
#include "tarvine/models/persist/atomic_save.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {
namespace {

using Result = std::expected<Dispatched, EngineError>;

// A kind whose handler does not exist in this build yet.
EngineError not_built(std::string_view kind) {
    return EngineError::unsupported("Action::" + std::string(kind) + " is not built yet");
}

Result edited(std::expected<UndoEntryPtr, EngineError> handled, ProjectChange change) {
    if (!handled) {
        return std::unexpected(std::move(handled.error()));
    }
    return Dispatched{outcome::Edited{change}, std::move(*handled)};
}

// Writes the project file; on success the path becomes the project's
// binding, on failure the binding stays as it was.
Result save_project(SaveProject payload, EditContext& ctx) {
    auto bytes = models::persist::serialize_project_document(ctx.project);
    if (!bytes) {
        return std::unexpected(EngineError::io(std::move(bytes.error().message)));
    }
    auto written = models::persist::atomic_write_project(payload.path, *bytes);
    if (!written) {
        return std::unexpected(EngineError::io(std::move(written.error().message)));
    }
    ctx.binding = std::move(payload.path);
    return Dispatched{outcome::Saved{}, nullptr};
}

}  // namespace

std::expected<Dispatched, EngineError> dispatch(Action action, EditContext& ctx) {
    const std::string_view kind = kind_name(action);
    return std::visit(
        overloaded{
            [&](AddTransition& a) -> Result {
                const models::ClipId clip = a.clip;
                return edited(add_transition(ctx, std::move(a)), change::Updated{clip});
            },
            [&](RemoveTransition& a) -> Result {
                return edited(remove_transition(ctx, a), change::Updated{a.clip});
            },
            [&](SetTransition& a) -> Result {
                return edited(set_transition(ctx, a), change::Updated{a.clip});
            },
            [&](AddMarker& a) -> Result {
                auto added = add_marker(ctx, std::move(a));
                if (!added) {
                    return std::unexpected(std::move(added.error()));
                }
                return Dispatched{outcome::Edited{change::CreatedMarker{added->marker}},
                                  std::move(added->undo)};
            },
            [&](RemoveMarker& a) -> Result {
                return edited(run_entry(std::make_unique<RemoveMarkerEntry>(a.marker), ctx),
                              change::RemovedMarker{a.marker});
            },
            [&](SetMarker& a) -> Result {
                const models::MarkerId marker = a.marker;
                return edited(set_marker(ctx, std::move(a)), change::UpdatedMarker{marker});
            },
            [&](RenameProject& a) -> Result {
                return Dispatched{outcome::Edited{change::UpdatedProject{}},
                                  rename_project(ctx, std::move(a))};
            },
            [&](SetCanvas& a) -> Result {
                return Dispatched{outcome::Edited{change::UpdatedCanvas{}}, set_canvas(ctx, a)};
            },
            [](DuckUnderVoice&) -> Result {
                return std::unexpected(EngineError::unsupported(
                    "audio ducking needs the decoder's audio reader (deferred on mobile-support)"));
            },
            [](DetectBeats&) -> Result {
                return std::unexpected(EngineError::unsupported(
                    "beat detection must run as an async decode/analysis background job outside "
                    "pure dispatch, then apply its result in a follow-up edit"));
            },
            [&](ImportMedia& a) -> Result {
                auto imported = import_media(ctx, std::move(a.path));
                if (!imported) {
                    return std::unexpected(std::move(imported.error()));
                }
                return Dispatched{outcome::Imported{imported->media}, std::move(imported->undo)};
            },
            [&](RemoveMedia& a) -> Result {
                auto restore = run_entry(std::make_unique<RemoveMediaEntry>(a.media), ctx);
                if (!restore) {
                    return std::unexpected(std::move(restore.error()));
                }
                return Dispatched{outcome::RemovedMedia{a.media}, std::move(*restore)};
            },
            [&](RelinkMedia& a) -> Result {
                auto undo = relink_media(ctx, a.media, std::move(a.path));
                if (!undo) {
                    return std::unexpected(std::move(undo.error()));
                }
                return Dispatched{outcome::Relinked{a.media}, std::move(*undo)};
            },
            [&](SaveProject& a) -> Result { return save_project(std::move(a), ctx); },
            [&](OpenProject& a) -> Result {
                if (auto opened = open_project(ctx, std::move(a.path), true); !opened) {
                    return std::unexpected(std::move(opened.error()));
                }
                return Dispatched{outcome::Opened{}, nullptr};
            },
            [&](LoadProject& a) -> Result {
                if (auto loaded = open_project(ctx, std::move(a.path), false); !loaded) {
                    return std::unexpected(std::move(loaded.error()));
                }
                return Dispatched{outcome::Loaded{}, nullptr};
            },
            [&](SaveAsTemplate& a) -> Result {
                if (auto saved = save_as_template(ctx, std::move(a.path), std::move(a.meta)); !saved) {
                    return std::unexpected(std::move(saved.error()));
                }
                return Dispatched{outcome::SavedTemplate{}, nullptr};
            },
            [&](ApplyTemplate& a) -> Result {
                if (auto applied = apply_template(ctx, std::move(a.path), std::move(a.picks));
                    !applied) {
                    return std::unexpected(std::move(applied.error()));
                }
                return Dispatched{outcome::AppliedTemplate{}, nullptr};
            },
            [](Export&) -> Result {
                return std::unexpected(EngineError(
                    engine_error::Export{"export is handled by Engine::apply, not dispatch"}));
            },
            [&](auto&) -> Result {
                if (auto routed = dispatch_edit(action, ctx)) {
                    return std::move(*routed);
                }
                return std::unexpected(not_built(kind));
            },
        },
        action);
}

}  // namespace tarvine::engine::action
