#pragma once

// The records the cloud service answers with, and that the direct stock
// search fills from the providers' replies. Plain values, copied freely by
// the workers; field names are the JSON keys and fields stand in the order
// the array form of a record lists them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvine::cloud {

// What a catalogue asset is. A kind this program does not know yet is kept
// as Other rather than refused, so a catalogue stays usable when the service
// adds kinds.
enum class AssetKind : std::uint8_t { Template, TextPreset, Sfx, Lut, Lottie, Skill, Other };

enum class StockProvider : std::uint8_t { Pexels, Pixabay, Other };

enum class StockKind : std::uint8_t { Video, Photo, Audio };

// One downloadable asset of a catalogue.
struct CatalogEntry {
    std::string id;
    AssetKind kind = AssetKind::Other;
    std::string name;
    std::string category;
    std::vector<std::string> tags;
    std::string file_url;
    std::optional<std::string> preview_url;
    std::uint64_t size_bytes = 0;
    // Hexadecimal SHA-256 of the asset file; empty: not checked.
    std::string checksum_sha256;
    std::optional<std::uint32_t> min_schema_version;
    std::string author;
    std::string license;
    std::optional<double> duration_seconds;
    std::optional<std::uint32_t> slot_count;

    bool operator==(const CatalogEntry&) const = default;
};

struct CatalogResponse {
    std::vector<CatalogEntry> entries;

    bool operator==(const CatalogResponse&) const = default;
};

// One rendition of a stock item.
struct StockFile {
    std::string url;
    std::string quality;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string content_type;
    std::uint64_t size_bytes = 0;

    bool operator==(const StockFile&) const = default;
};

// One stock photo, video or sound.
struct StockItem {
    std::string id;
    StockProvider provider = StockProvider::Other;
    StockKind kind = StockKind::Video;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<double> duration_seconds;
    std::string thumbnail_url;
    std::vector<StockFile> files;  // best first
    std::string author;
    std::string attribution;
    std::string license;
    std::string source_url;

    bool operator==(const StockItem&) const = default;
};

// One page of stock results.
struct StockSearchResponse {
    std::vector<StockItem> items;
    std::uint32_t page = 0;  // counted from 1
    bool has_more = false;

    bool operator==(const StockSearchResponse&) const = default;
};

struct LatestVersion {
    std::string version;
    std::string download_url;
    std::optional<std::string> note;

    bool operator==(const LatestVersion&) const = default;
};

}  // namespace tarvine::cloud
