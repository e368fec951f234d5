#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvine::fs {
class FileSystem;
}

namespace tarvine::settings {

// The user's configuration as read from "config.toml". A plain value: copy it
// freely. Field names are the file's keys. There is deliberately no formatter
// or stream operator for these records: they hold API keys, and keys never
// reach a log.

enum class AiSource { Local, OpenRouter, Custom };
enum class ApiProtocol { ChatCompletions, Responses };
enum class ReasoningSummary { On, Off };
enum class Autonomy { Ask, Full };
enum class Theme { Default, Ember, DarkBlue };

inline constexpr std::uint64_t default_download_quota_mib = 2048;
inline constexpr std::uint64_t min_download_quota_mib = 1;
inline constexpr std::uint64_t max_download_quota_mib = 1048576;

// True for 1..=1048576 MiB, the quotas the file accepts.
bool download_quota_in_range(std::uint64_t mib);

struct ProviderCredential {
    std::optional<std::string> api_key;
    // The name of an environment variable that holds the key.
    std::optional<std::string> api_key_env;

    // The key to use: api_key when it is non-blank (as written), else the
    // value of the variable named by a non-blank api_key_env when that is set,
    // valid UTF-8 and not empty; otherwise nothing.
    [[nodiscard]] std::optional<std::string> resolve_key() const;

    bool operator==(const ProviderCredential&) const = default;
};

struct AiSettings {
    AiSource source = AiSource::Local;
    std::string base_url;
    std::string model;
    ApiProtocol api_protocol = ApiProtocol::ChatCompletions;
    ReasoningSummary reasoning_summary = ReasoningSummary::On;
    std::optional<std::string> api_key;
    std::optional<std::string> api_key_env;
    Autonomy autonomy = Autonomy::Ask;

    bool operator==(const AiSettings&) const = default;
};

struct AppearanceSettings {
    Theme theme = Theme::DarkBlue;

    bool operator==(const AppearanceSettings&) const = default;
};

// Overrides of the disk caches' folders, each an absolute path.
struct StoragePaths {
    std::optional<std::filesystem::path> proxies;
    std::optional<std::filesystem::path> analysis;
    std::optional<std::filesystem::path> ai_models;
    std::optional<std::filesystem::path> download;
    std::optional<std::filesystem::path> catalog;
    std::optional<std::filesystem::path> luts;
    std::optional<std::filesystem::path> lottie;
    std::optional<std::filesystem::path> templates;

    bool operator==(const StoragePaths&) const = default;
};

struct StorageSettings {
    std::optional<std::filesystem::path> root;
    std::uint64_t download_quota_mib = default_download_quota_mib;
    StoragePaths paths;

    bool operator==(const StorageSettings&) const = default;
};

struct CloudSettings {
    // Empty means not set.
    std::string base_url;

    bool operator==(const CloudSettings&) const = default;
};

struct Settings {
    AiSettings ai;
    AppearanceSettings appearance;
    StorageSettings storage;
    // Ordered by the names' bytes; names as written in the file.
    std::map<std::string, ProviderCredential, std::less<>> providers;
    CloudSettings cloud;

    bool operator==(const Settings&) const = default;

    // Whether the assistant has what it needs to run. For OpenRouter: a
    // non-blank model and a non-blank api_key or api_key_env (the variable
    // itself is not looked at). Otherwise: a non-blank base_url and model.
    [[nodiscard]] bool ai_configured() const;

    // A copy of the credential stored under exactly `name`, or an empty one.
    [[nodiscard]] ProviderCredential provider_credential(std::string_view name) const;
};

// ~/.tarvine/config.toml (the temporary folder stands in for an unknown
// home). Never fails.
std::filesystem::path config_path();

// ~/.tarvine/agent: the assistant's rules, skills and commands. Only the path
// is made here.
std::filesystem::path agent_dir();

// Reads the settings file. A missing file gives the defaults; anything wrong
// inside a well-formed file falls back to that field's default. Only an
// unreadable file ("could not read {path}: {error}") or malformed TOML
// ("could not parse {path}: {error}") is an error.
std::expected<Settings, std::string> load(const std::filesystem::path& path);

// Writes `settings` back into the file at `path`, editing the existing text
// so that comments, layout and keys the record does not own survive, and
// replacing the file atomically. The error is one message that says what
// happened to the existing file. A linked file keeps its link: the file it
// names gets the new text.
std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings);
std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings,
                                      const fs::FileSystem& fs);

// The same save for the cache relocation, whose callers only need to know
// that it failed: the error is always "storage settings could not be saved".
std::expected<void, std::string> save_storage_settings(const std::filesystem::path& path,
                                                       const Settings& settings);

// Loads the file, lets `change` edit the record and saves it, all under one
// process-wide lock that every save takes, so two writers in this process
// never revert each other's fields. `change` should touch only the fields its
// caller owns. Nothing is saved when the load fails.
std::expected<void, std::string> update(const std::filesystem::path& path,
                                        const std::function<void(Settings&)>& change);
std::expected<void, std::string> update(const std::filesystem::path& path,
                                        const std::function<void(Settings&)>& change,
                                        const fs::FileSystem& fs);

}  // namespace tarvine::settings
