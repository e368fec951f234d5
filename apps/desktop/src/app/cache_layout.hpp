#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "tarvine/settings/settings.hpp"
#include "tarvine/storage/layout.hpp"

namespace tarvine::desktop::app {

// The layout of the settings' storage values: the configured root (or
// `default_root` when none is set), then each folder override in table
// order. The first error is returned.
std::expected<storage::StorageLayout, storage::StorageError> load_cache_layout(
    const settings::StorageSettings& storage, const std::filesystem::path& default_root);

}  // namespace tarvine::desktop::app
