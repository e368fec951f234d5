#include <utility>

#include "tarvine/engine/history.hpp"
#include "tarvine/engine/media_actions.hpp"
#include "tarvine/engine/template_actions.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/template_file.hpp"
#include "tarvine/models/template_instantiate.hpp"

namespace tarvine::engine::action {

std::expected<void, EngineError> save_as_template(EditContext& ctx, std::filesystem::path path,
                                                  models::TemplateMeta meta) {
    auto made = models::templates::from_project(std::move(meta), ctx.project);
    if (!made) {
        return std::unexpected(EngineError(std::move(made.error())));
    }
    if (auto written = models::templates::to_json(*made, path); !written) {
        return std::unexpected(EngineError::io(std::move(written.error().message)));
    }
    return {};
}

std::expected<void, EngineError> apply_template(EditContext& ctx, std::filesystem::path path,
                                                std::vector<TemplatePick> picks) {
    auto loaded = models::templates::from_json(path);
    if (!loaded) {
        return std::unexpected(EngineError(std::move(loaded.error())));
    }
    std::vector<models::TemplatePick> resolved;
    resolved.reserve(picks.size());
    for (TemplatePick& pick : picks) {
        auto canonical = import::canonical_path(pick.path);
        if (!canonical) {
            return std::unexpected(std::move(canonical.error()));
        }
        auto media = import::probe_media_source(*canonical);
        if (!media) {
            return std::unexpected(std::move(media.error()));
        }
        resolved.push_back(models::TemplatePick{pick.source_start, std::move(*media)});
    }
    auto project = models::templates::instantiate(*loaded, resolved);
    if (!project) {
        return std::unexpected(EngineError(std::move(project.error())));
    }
    ctx.project = std::move(*project);
    ctx.binding.reset();
    ctx.history.clear();
    return {};
}

}  // namespace tarvine::engine::action
