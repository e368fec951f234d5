#pragma once

#include "preview_worker/export_job.hpp"

namespace tarvine::desktop::preview_worker::export_ {

// The render pipeline's export: a fresh GPU renderer of its own for every
// job (sharing nothing with the preview's), the project's sound mixed in,
// staged and committed only on success.
[[nodiscard]] ExportRunner pipeline_runner();

}  // namespace tarvine::desktop::preview_worker::export_
