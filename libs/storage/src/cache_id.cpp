#include "tarvine/storage/cache_id.hpp"

#include <ostream>

namespace tarvine::storage {

namespace {

struct Row {
    std::string_view text;
    std::string_view label;
    std::string_view folder;  // empty for a memory cache
    CacheKind kind;
    CacheTier tier;
};

constexpr std::array<Row, CacheId::kCount> kTable{{
    {"preview_frames", "Preview frames", "", CacheKind::Disposable, CacheTier::Memory},
    {"library_thumbnails", "Library thumbnails", "", CacheKind::Disposable, CacheTier::Memory},
    {"timeline_filmstrips", "Timeline filmstrips", "", CacheKind::Disposable, CacheTier::Memory},
    {"timeline_waveforms", "Timeline waveforms", "", CacheKind::Disposable, CacheTier::Memory},
    {"proxies", "Proxies", "proxies", CacheKind::Disposable, CacheTier::Disk},
    {"analysis", "Media analysis", "analysis", CacheKind::Disposable, CacheTier::Disk},
    {"ai_models", "AI models", "ai-models", CacheKind::Redownloadable, CacheTier::Disk},
    {"download", "Downloads", "download-cache", CacheKind::Redownloadable, CacheTier::Disk},
    {"catalog", "Catalog", "catalog-cache", CacheKind::Redownloadable, CacheTier::Disk},
    {"luts", "LUTs", "luts", CacheKind::Redownloadable, CacheTier::Disk},
    {"lottie", "Lottie assets", "lottie", CacheKind::Redownloadable, CacheTier::Disk},
    {"templates", "Templates", "templates", CacheKind::Redownloadable, CacheTier::Disk},
}};

const Row& row(CacheId id) { return kTable[id.index()]; }

}  // namespace

std::string_view cache_kind_text(CacheKind kind) {
    switch (kind) {
        case CacheKind::Disposable: return "disposable";
        case CacheKind::Redownloadable: return "redownloadable";
        case CacheKind::UserData: return "user_data";
    }
    return "disposable";
}

std::string_view cache_tier_text(CacheTier tier) {
    return tier == CacheTier::Memory ? "memory" : "disk";
}

std::optional<CacheId> CacheId::parse(std::string_view text) {
    for (const CacheId id : all()) {
        if (row(id).text == text) return id;
    }
    return std::nullopt;
}

std::string_view CacheId::text() const { return row(*this).text; }
std::string_view CacheId::label() const { return row(*this).label; }

std::optional<std::string_view> CacheId::default_folder() const {
    const Row& r = row(*this);
    if (r.folder.empty()) return std::nullopt;
    return r.folder;
}

CacheKind CacheId::kind() const { return row(*this).kind; }
CacheTier CacheId::tier() const { return row(*this).tier; }

std::ostream& operator<<(std::ostream& os, CacheId id) { return os << id.text(); }

}  // namespace tarvine::storage
