#include "app/cache_layout.hpp"

#include <map>

namespace tarvine::desktop::app {

std::expected<storage::StorageLayout, storage::StorageError> load_cache_layout(
    const settings::StorageSettings& storage, const std::filesystem::path& default_root) {
    const settings::StoragePaths& paths = storage.paths;
    std::map<storage::CacheId, std::filesystem::path> overrides;
    const std::pair<storage::CacheId, const std::optional<std::filesystem::path>*> table[] = {
        {storage::CacheId::Proxies, &paths.proxies},   {storage::CacheId::Analysis, &paths.analysis},
        {storage::CacheId::AiModels, &paths.ai_models}, {storage::CacheId::Download, &paths.download},
        {storage::CacheId::Catalog, &paths.catalog},   {storage::CacheId::Luts, &paths.luts},
        {storage::CacheId::Lottie, &paths.lottie},     {storage::CacheId::Templates, &paths.templates},
    };
    for (const auto& [id, path] : table) {
        if (*path) overrides.emplace(id, **path);
    }
    return storage::build_storage_layout(storage.root.value_or(default_root), overrides);
}

}  // namespace tarvine::desktop::app
