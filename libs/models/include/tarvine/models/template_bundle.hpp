#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/model_error.hpp"
#include "tarvine/models/template.hpp"

// Template bundles: tar archives that carry "bundle.json", "template.tarvinet"
// and a "media" tree. A bundle comes from outside (the template catalogue), so
// unpacking it never writes outside its own folder, never follows or creates a
// link, is bounded in size, and installs all or nothing.
namespace tarvine::models::templates {

// The content of "bundle.json".
struct BundleManifest {
    std::uint32_t format_version = 0;
    std::string name;
    std::uint32_t min_schema_version = 0;

    bool operator==(const BundleManifest&) const = default;
};

// The highest bundle layout and document schema versions this build reads.
inline constexpr std::uint32_t kBundleFormatVersion = 1;
inline constexpr std::uint32_t kBundleSchemaVersion = 2;

// Bounds on what a bundle may put on disk; a bundle beyond any of them is
// refused before anything is unpacked.
struct BundleLimits {
    std::uint64_t max_manifest_bytes = 1024 * 1024;
    std::uint64_t max_entries = 16384;
    std::uint64_t max_unpacked_bytes = 4ULL * 1024 * 1024 * 1024;
};

// The components of a member path that the bundle layout accepts: exactly
// "bundle.json", exactly "template.tarvinet", or "media" followed by plain
// names. Empty components are dropped and so is "." unless it stands first;
// "..", a root and names starting with "." are refused. None when refused.
[[nodiscard]] std::optional<std::vector<std::string_view>> accepted_entry_path(std::string_view path);

// Reads the manifest from the first member whose path is "bundle.json".
[[nodiscard]] std::expected<BundleManifest, ModelError> read_bundle_manifest(
    const std::filesystem::path& bundle, const BundleLimits& limits = {});

// Reads a manifest from the bytes of "bundle.json". The error is the JSON
// reader's message, without the "bad bundle manifest: " prefix.
[[nodiscard]] std::expected<BundleManifest, std::string> parse_bundle_manifest(std::string_view bytes);

// Called once every member is unpacked, with the staging folder that holds
// them and the destination the folder will be moved to. Whatever it returns
// as an error aborts the install.
using BundleFinish = std::function<std::expected<void, ModelError>(
    const std::filesystem::path& staging, const std::filesystem::path& destination)>;

// Checks the bundle's manifest and every member, unpacks it into a hidden
// ".tarvine-" sibling of `destination`, runs `finish` on it and only then
// moves it into place. On any failure the sibling is removed and nothing is
// left behind. `destination` must not exist or be an empty directory; its
// missing parents are created. Returns the absolute destination.
[[nodiscard]] std::expected<std::filesystem::path, ModelError> unpack_bundle(
    const std::filesystem::path& bundle, const std::filesystem::path& destination,
    const BundleFinish& finish, const BundleLimits& limits = {});

// A relative media path of a template inside a bundle must name something
// below "media/" once normalised. Gives the normalised path or none.
[[nodiscard]] std::optional<std::filesystem::path> bundle_media_path(const std::filesystem::path& path);

// Installs a bundle at `destination`: unpacks it (as unpack_bundle), loads
// its "template.tarvinet", points every relative media path (which must stay
// below "media/") at the installed files and writes the document back. Gives
// the template with those absolute paths; on failure nothing is installed.
[[nodiscard]] std::expected<Template, ModelError> import_bundle(const std::filesystem::path& bundle,
                                                                const std::filesystem::path& destination,
                                                                const BundleLimits& limits = {});

}  // namespace tarvine::models::templates
