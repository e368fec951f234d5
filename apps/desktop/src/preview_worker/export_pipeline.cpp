#include "preview_worker/export_pipeline.hpp"

#include "tarvine/render/export.hpp"
#include "tarvine/render/renderer.hpp"

namespace tarvine::desktop::preview_worker::export_ {

ExportRunner pipeline_runner() {
    return [](const models::Project& project, const std::filesystem::path& destination, const ExportOutput& output,
              const Progress& progress) -> std::expected<std::uint64_t, engine::RenderError> {
        auto made = render::make_renderer();
        if (!made) return std::unexpected(made.error());
        auto* exporter = dynamic_cast<render::export_::ExportRenderer*>(made->get());
        if (exporter == nullptr) {
            return std::unexpected(
                engine::RenderError{engine::RenderError::Unsupported{"the renderer cannot export"}});
        }
        return render::export_::run_export(*exporter, project, destination,
                                           render::export_::ExportSettings{output.width, output.height,
                                                                           output.frame_rate},
                                           progress);
    };
}

}  // namespace tarvine::desktop::preview_worker::export_
