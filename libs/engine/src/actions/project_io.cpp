#include "tarvine/engine/project_io_actions.hpp"

#include <system_error>
#include <utility>

#include "tarvine/engine/history.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

std::expected<void, EngineError> open_project(EditContext& ctx, std::filesystem::path path,
                                              bool check_media) {
    auto loaded = models::persist::load_project(path);
    if (!loaded) {
        return std::unexpected(EngineError(std::move(loaded.error())));
    }
    if (check_media) {
        for (const auto& [id, media] : loaded->media_iter()) {
            std::error_code ec;
            (void)std::filesystem::status(media.path, ec);
            if (ec) {
                return std::unexpected(engine_error::MediaNotFound{media.path.string()});
            }
        }
    }
    ctx.project = std::move(*loaded);
    ctx.binding = std::move(path);
    ctx.history.clear();
    return {};
}

}  // namespace tarvine::engine::action
