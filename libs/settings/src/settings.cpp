#include <fmt/format.h>

#include <cstdlib>
#include <system_error>
#include <toml++/toml.h>

#include "load_internal.hpp"
#include "tarvine/fs/file_system.hpp"
#include "tarvine/settings/known_folders.hpp"
#include "tarvine/settings/settings.hpp"
#include "text.hpp"

namespace tarvine::settings {

namespace {

std::filesystem::path settings_dir() {
    if (auto home = known_folder_profile()) return *home / ".tarvine";
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    return tmp / ".tarvine";
}

// A standard table: written with a header or made by dotted keys. A table
// written inline counts as absent.
const toml::table* standard_table(const toml::node* node) {
    if (node == nullptr) return nullptr;
    const toml::table* table = node->as_table();
    if (table == nullptr || table->is_inline()) return nullptr;
    return table;
}

std::optional<std::string> string_at(const toml::table& table, std::string_view key) {
    if (const toml::node* node = table.get(key)) {
        if (const auto* s = node->as_string()) return s->get();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> absolute_path_at(const toml::table& table, std::string_view key) {
    auto text = string_at(table, key);
    if (!text || detail::is_blank(*text) || text->front() != '/') return std::nullopt;
    return std::filesystem::path(*text);
}

template <class Enum>
struct Word {
    std::string_view text;
    Enum value;
};

template <class Enum, std::size_t N>
std::optional<Enum> match(const std::optional<std::string>& text, const Word<Enum> (&words)[N]) {
    if (!text) return std::nullopt;
    for (const auto& w : words) {
        if (*text == w.text) return w.value;
    }
    return std::nullopt;
}

constexpr Word<AiSource> source_words[] = {
    {"local", AiSource::Local},     {"or", AiSource::OpenRouter},     {"openrouter", AiSource::OpenRouter},
    {"custom", AiSource::Custom},   {"advanced", AiSource::Custom},   {"endpoint", AiSource::Custom},
};
constexpr Word<ApiProtocol> protocol_words[] = {
    {"chat", ApiProtocol::ChatCompletions},
    {"chat_completions", ApiProtocol::ChatCompletions},
    {"chat-completions", ApiProtocol::ChatCompletions},
    {"response", ApiProtocol::Responses},
    {"responses", ApiProtocol::Responses},
};
constexpr Word<ReasoningSummary> summary_words[] = {
    {"on", ReasoningSummary::On},
    {"auto", ReasoningSummary::On},
    {"off", ReasoningSummary::Off},
    {"none", ReasoningSummary::Off},
};
constexpr Word<Autonomy> autonomy_words[] = {
    {"ask", Autonomy::Ask},
    {"confirm", Autonomy::Ask},
    {"full", Autonomy::Full},
};
constexpr Word<Theme> theme_words[] = {
    {"default", Theme::Default},
    {"ember", Theme::Ember},
    {"dark-blue", Theme::DarkBlue},
    {"dark_blue", Theme::DarkBlue},
};

void read_ai(const toml::table& t, AiSettings& ai) {
    ai.base_url = string_at(t, "base_url").value_or("");
    ai.model = string_at(t, "model").value_or("");
    ai.api_protocol = match(string_at(t, "api_protocol"), protocol_words).value_or(ApiProtocol::ChatCompletions);
    ai.reasoning_summary = match(string_at(t, "reasoning_summary"), summary_words).value_or(ReasoningSummary::On);
    ai.api_key = string_at(t, "api_key");
    ai.api_key_env = string_at(t, "api_key_env");
    ai.autonomy = match(string_at(t, "autonomy"), autonomy_words).value_or(Autonomy::Ask);
    if (auto source = match(string_at(t, "source"), source_words)) {
        ai.source = *source;
    } else {
        ai.source = !detail::is_blank(ai.base_url) && !detail::is_blank(ai.model) ? AiSource::Custom
                                                                                    : AiSource::Local;
    }
}

void read_storage(const toml::table& t, StorageSettings& storage) {
    storage.root = absolute_path_at(t, "root");
    if (const toml::node* quota = t.get("download_quota_mib")) {
        if (const auto* n = quota->as_integer()) {
            const std::int64_t v = n->get();
            if (v > 0 && download_quota_in_range(static_cast<std::uint64_t>(v))) {
                storage.download_quota_mib = static_cast<std::uint64_t>(v);
            }
        }
    }
    if (const toml::table* paths = standard_table(t.get("paths"))) {
        StoragePaths& p = storage.paths;
        p.proxies = absolute_path_at(*paths, "proxies");
        p.analysis = absolute_path_at(*paths, "analysis");
        p.ai_models = absolute_path_at(*paths, "ai_models");
        p.download = absolute_path_at(*paths, "download");
        p.catalog = absolute_path_at(*paths, "catalog");
        p.luts = absolute_path_at(*paths, "luts");
        p.lottie = absolute_path_at(*paths, "lottie");
        p.templates = absolute_path_at(*paths, "templates");
    }
}

Settings read_document(const toml::table& root) {
    Settings s;
    if (const toml::table* ai = standard_table(root.get("ai"))) read_ai(*ai, s.ai);
    if (const toml::table* appearance = standard_table(root.get("appearance"))) {
        s.appearance.theme = match(string_at(*appearance, "theme"), theme_words).value_or(Theme::DarkBlue);
    }
    if (const toml::table* storage = standard_table(root.get("storage"))) read_storage(*storage, s.storage);
    if (const toml::table* providers = standard_table(root.get("providers"))) {
        for (const auto& [name, node] : *providers) {
            if (const toml::table* entry = standard_table(&node)) {
                s.providers.emplace(std::string(name.str()),
                                    ProviderCredential{string_at(*entry, "api_key"), string_at(*entry, "api_key_env")});
            }
        }
    }
    if (const toml::table* cloud = standard_table(root.get("cloud"))) {
        s.cloud.base_url = string_at(*cloud, "base_url").value_or("");
    } else if (const toml::table* account = standard_table(root.get("account"))) {
        s.cloud.base_url = string_at(*account, "base_url").value_or("");
    }
    return s;
}

}  // namespace

bool download_quota_in_range(std::uint64_t mib) {
    return mib >= min_download_quota_mib && mib <= max_download_quota_mib;
}

std::optional<std::string> ProviderCredential::resolve_key() const {
    if (api_key && !detail::is_blank(*api_key)) return api_key;
    if (api_key_env && !detail::is_blank(*api_key_env)) {
        // A name with a NUL byte cannot name a variable.
        if (api_key_env->find('\0') != std::string::npos) return std::nullopt;
        const char* value = std::getenv(api_key_env->c_str());
        if (value != nullptr && value[0] != '\0' && detail::valid_utf8(value)) return std::string(value);
    }
    return std::nullopt;
}

bool Settings::ai_configured() const {
    if (ai.source == AiSource::OpenRouter) {
        const bool has_key = (ai.api_key && !detail::is_blank(*ai.api_key)) ||
                             (ai.api_key_env && !detail::is_blank(*ai.api_key_env));
        return !detail::is_blank(ai.model) && has_key;
    }
    return !detail::is_blank(ai.base_url) && !detail::is_blank(ai.model);
}

ProviderCredential Settings::provider_credential(std::string_view name) const {
    if (auto it = providers.find(name); it != providers.end()) return it->second;
    return {};
}

std::filesystem::path config_path() { return settings_dir() / "config.toml"; }

std::filesystem::path agent_dir() { return settings_dir() / "agent"; }

namespace detail {

namespace {

// A settings file larger than this was written by neither us nor a person.
constexpr std::size_t max_settings_bytes = 16u << 20;

}  // namespace

std::expected<std::optional<std::filesystem::path>, fs::IoError> resolve_final_links(const std::filesystem::path& path,
                                                                                    const fs::FileSystem& fs) {
    using Result = std::expected<std::optional<std::filesystem::path>, fs::IoError>;
    auto st = fs.lstat(path);
    if (!st) {
        if (st.error().kind == fs::IoErrorKind::NotFound) return Result(std::in_place, std::nullopt);
        return std::unexpected(st.error());
    }
    if (!st->is_link()) return Result(std::in_place, path);
    auto target = fs.canonicalize(path);
    if (!target) {
        // A link to nothing: there is no file.
        if (target.error().kind == fs::IoErrorKind::NotFound) return Result(std::in_place, std::nullopt);
        return std::unexpected(target.error());
    }
    return Result(std::in_place, std::move(*target));
}

std::expected<std::optional<std::string>, std::string> read_settings_text(const std::filesystem::path& path,
                                                                          const fs::FileSystem& fs) {
    using Result = std::expected<std::optional<std::string>, std::string>;
    auto failed = [&](std::string_view why) {
        return std::unexpected(fmt::format("could not read {}: {}", path.string(), why));
    };
    auto file = resolve_final_links(path, fs);
    if (!file) return failed(file.error().message);
    if (!*file) return Result(std::in_place, std::nullopt);
    auto text = fs::read_regular_file(fs, **file, max_settings_bytes);
    if (!text) {
        if (text.error().kind == fs::IoErrorKind::NotFound) return Result(std::in_place, std::nullopt);
        return failed(text.error().message);
    }
    // Checked before parsing so that such a file gets the read message.
    if (!valid_utf8(*text)) return failed("the file is not valid UTF-8");
    return Result(std::in_place, std::move(*text));
}

std::expected<Settings, std::string> load_with(const std::filesystem::path& path, const fs::FileSystem& fs) {
    auto text = read_settings_text(path, fs);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) return Settings{};
    try {
        const toml::table root = toml::parse(**text);
        return read_document(root);
    } catch (const toml::parse_error& e) {
        const auto& at = e.source().begin;
        return std::unexpected(fmt::format("could not parse {}: {} (line {}, column {})", path.string(),
                                           e.description(), at.line, at.column));
    }
}

}  // namespace detail

std::expected<Settings, std::string> load(const std::filesystem::path& path) {
    return detail::load_with(path, fs::system_file_system());
}

}  // namespace tarvine::settings
