#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <span>
#include <unistd.h>

#include "load_internal.hpp"
#include "save_internal.hpp"
#include "tarvine/fs/file_system.hpp"
#include "tarvine/settings/settings.hpp"
#include "text.hpp"
#include "toml_edit.hpp"

namespace tarvine::settings {

namespace {

using detail::KeyPath;
using detail::TomlEditor;

constexpr int max_name_attempts = 128;

// Every save in the process takes it, and `update` holds it from its load to
// its save, so that no caller loads a state another is about to replace.
std::mutex& save_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Shared by the temporary and the backup names, so no two names made in this
// process are the same.
std::atomic<std::uint64_t> name_counter{0};

std::filesystem::path next_sibling_name(const std::filesystem::path& target, std::string_view kind) {
    return detail::sibling_name(target, kind, static_cast<long>(::getpid()), name_counter.fetch_add(1));
}

std::string_view source_word(AiSource s) {
    return s == AiSource::OpenRouter ? "openrouter" : "custom";
}

std::string_view theme_word(Theme t) {
    switch (t) {
        case Theme::Default: return "default";
        case Theme::Ember: return "ember";
        case Theme::DarkBlue: break;
    }
    return "dark-blue";
}

struct NamedPath {
    std::string_view key;  // as the messages name it
    std::string_view file_key;
    const std::optional<std::filesystem::path>* value;
};

std::vector<NamedPath> storage_paths(const Settings& s) {
    const StoragePaths& p = s.storage.paths;
    return {
        {"root", "root", &s.storage.root},
        {"paths.proxies", "proxies", &p.proxies},
        {"paths.analysis", "analysis", &p.analysis},
        {"paths.ai_models", "ai_models", &p.ai_models},
        {"paths.download", "download", &p.download},
        {"paths.catalog", "catalog", &p.catalog},
        {"paths.luts", "luts", &p.luts},
        {"paths.lottie", "lottie", &p.lottie},
        {"paths.templates", "templates", &p.templates},
    };
}

std::optional<std::string> path_text(const std::optional<std::filesystem::path>& p) {
    if (!p) return std::nullopt;
    return p->native();
}

std::expected<void, std::string> check_record(const Settings& s) {
    if (!download_quota_in_range(s.storage.download_quota_mib)) {
        return std::unexpected(fmt::format("storage.download_quota_mib must be between {} and {} MiB",
                                           min_download_quota_mib, max_download_quota_mib));
    }
    for (const auto& p : storage_paths(s)) {
        if (!*p.value) continue;
        const std::string& text = (*p.value)->native();
        if (text.empty() || text.front() != '/') {
            return std::unexpected(fmt::format("storage.{} must be an absolute path", p.key));
        }
        if (!detail::valid_utf8(text)) {
            return std::unexpected(fmt::format("storage.{} is not valid UTF-8 and cannot be written to TOML", p.key));
        }
    }
    return {};
}

// Writes the fields the record owns into the document; everything else in it
// stays as the user wrote it.
void apply_record(TomlEditor& doc, const Settings& s) {
    const KeyPath ai{"ai"};
    doc.ensure_table(ai);
    if (s.ai.source == AiSource::Local) {
        doc.remove(ai, "source");
    } else {
        doc.set_string(ai, "source", source_word(s.ai.source));
    }
    doc.set_string(ai, "base_url", s.ai.base_url);
    doc.set_string(ai, "model", s.ai.model);
    if (s.ai.api_protocol == ApiProtocol::Responses) {
        doc.set_string(ai, "api_protocol", "responses");
    } else {
        doc.remove(ai, "api_protocol");
    }
    if (s.ai.reasoning_summary == ReasoningSummary::Off) {
        doc.set_string(ai, "reasoning_summary", "off");
    } else {
        doc.remove(ai, "reasoning_summary");
    }
    doc.set_or_remove(ai, "api_key", s.ai.api_key);
    doc.set_or_remove(ai, "api_key_env", s.ai.api_key_env);
    doc.remove(ai, "use_account");
    if (s.ai.autonomy == Autonomy::Full) {
        doc.set_string(ai, "autonomy", "full");
    } else {
        doc.remove(ai, "autonomy");
    }

    const KeyPath appearance{"appearance"};
    doc.ensure_table(appearance);
    doc.set_string(appearance, "theme", theme_word(s.appearance.theme));

    const KeyPath storage{"storage"};
    const KeyPath paths{"storage", "paths"};
    const auto named = storage_paths(s);
    const bool any_path = std::any_of(named.begin() + 1, named.end(), [](const NamedPath& p) { return p.value->has_value(); });
    if (s.storage.root || any_path || s.storage.download_quota_mib != default_download_quota_mib) {
        doc.ensure_table(storage);
    }
    if (doc.is_standard_table(storage)) {
        doc.set_or_remove(storage, "root", path_text(s.storage.root));
        if (s.storage.download_quota_mib == default_download_quota_mib) {
            doc.remove(storage, "download_quota_mib");
        } else {
            doc.set_integer(storage, "download_quota_mib", static_cast<std::int64_t>(s.storage.download_quota_mib));
        }
        if (any_path) doc.ensure_table(paths);
        if (doc.is_standard_table(paths)) {
            for (auto it = named.begin() + 1; it != named.end(); ++it) {
                doc.set_or_remove(paths, it->file_key, path_text(*it->value));
            }
            doc.remove_if_empty_table(paths);
        }
    }
    doc.remove_if_empty_table(storage);

    const KeyPath providers{"providers"};
    for (const auto& [name, credential] : s.providers) {
        const KeyPath entry{"providers", name};
        doc.ensure_table(providers);
        doc.ensure_table(entry);
        doc.set_or_remove(entry, "api_key", credential.api_key);
        doc.set_or_remove(entry, "api_key_env", credential.api_key_env);
    }
    if (doc.is_standard_table(providers)) {
        std::vector<std::string> stale;
        for (const auto& [name, node] : *doc.find(providers)->as_table()) {
            const auto* table = node.as_table();
            if (table != nullptr && !table->is_inline() && !s.providers.contains(name.str())) {
                stale.emplace_back(name.str());
            }
        }
        for (const auto& name : stale) doc.remove(providers, name);
        doc.remove_if_empty_table(providers);
    }

    doc.remove_path({"account"});

    const KeyPath cloud{"cloud"};
    if (!s.cloud.base_url.empty()) {
        doc.ensure_table(cloud);
        doc.set_string(cloud, "base_url", s.cloud.base_url);
    } else if (doc.is_standard_table(cloud)) {
        doc.remove(cloud, "base_url");
    }
    doc.remove_if_empty_table(cloud);
}

// Creates the missing folders down to `dir`, each private to the user: the
// settings folder holds API keys.
std::expected<void, fs::IoError> create_private_dirs(const std::filesystem::path& dir, const fs::FileSystem& fs) {
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
        auto st = fs.lstat(p);
        if (st) break;
        if (st.error().kind != fs::IoErrorKind::NotFound) return std::unexpected(st.error());
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        auto made = fs.create_dir(*it, 0700);
        if (!made && made.error().kind != fs::IoErrorKind::AlreadyExists) return made;
    }
    return {};
}

// Steps from the temporary file's creation on: every failure also removes
// the temporary file, and says so when that fails too.
class Install {
public:
    Install(const fs::FileSystem& fs, std::string shown, std::filesystem::path target, std::filesystem::path temp)
        : fs_(fs), shown_(std::move(shown)), target_(std::move(target)), temp_(std::move(temp)) {}

    std::expected<void, std::string> run(fs::UniqueFd fd, std::string_view text, std::uint32_t mode) {
        auto abandon = [&](std::string message) {
            fd.reset();
            return fail(std::move(message));
        };
        // The mode is set before a byte is written, so the text is never
        // readable by more users than the file it replaces allows.
        if (auto m = fs_.set_permissions(fd.get(), mode); !m) {
            return abandon(fmt::format("could not preserve permissions for {}: {}", shown_, m.error().message));
        }
        if (auto w = fs::write_all(fs_, fd.get(), std::as_bytes(std::span(text.data(), text.size()))); !w) {
            return abandon(fmt::format("could not write temporary configuration for {}: {}", shown_, w.error().message));
        }
        if (auto s = fs_.sync(fd.get()); !s) {
            return abandon(fmt::format("could not sync temporary configuration for {}: {}", shown_, s.error().message));
        }
        fd.reset();
        return replace();
    }

private:
    std::unexpected<std::string> fail(std::string message) {
        if (auto removed = fs_.remove_file(temp_); !removed && removed.error().kind != fs::IoErrorKind::NotFound) {
            message = fmt::format("{}; temporary-file cleanup also failed for {}: {}; the temporary file may remain",
                                  message, temp_.string(), removed.error().message);
        }
        return std::unexpected(std::move(message));
    }

    void sync_parent() {
        const std::filesystem::path parent = target_.parent_path();
        (void)fs_.sync_dir(parent.empty() ? std::filesystem::path(".") : parent);
    }

    std::expected<void, std::string> replace() {
        auto renamed = fs_.rename(temp_, target_);
        if (renamed) {
            sync_parent();
            return {};
        }
        const std::string e = renamed.error().message;
        auto present = fs_.lstat(target_);
        if (!present) {
            if (present.error().kind == fs::IoErrorKind::NotFound) {
                return fail(fmt::format("could not install configuration at {} with an atomic rename: {}; the "
                                        "destination was absent, so no existing configuration required recovery",
                                        shown_, e));
            }
            return fail(fmt::format("could not install configuration at {} with an atomic rename: {}; could not "
                                    "inspect the existing destination for recovery: {}",
                                    shown_, e, present.error().message));
        }
        auto backup = move_aside(e);
        if (!backup) return fail(std::move(backup.error()));
        if (auto installed = fs_.rename(temp_, target_); installed) {
            (void)fs_.remove_file(*backup);  // a leftover backup does no harm
            sync_parent();
            return {};
        } else {
            const std::string g = installed.error().message;
            if (auto restored = fs_.rename(*backup, target_); restored) {
                return fail(fmt::format("could not install the new configuration at {} after backing up the existing "
                                        "file: {}; the original configuration was restored",
                                        shown_, g));
            } else {
                return fail(fmt::format("could not install the new configuration at {} after backing up the existing "
                                        "file: {}; rollback failed: {}; the destination may be missing, and the "
                                        "original configuration backup was retained at {}",
                                        shown_, g, restored.error().message, backup->string()));
            }
        }
    }

    // Renames the existing file to a free backup name. The rename refuses to
    // replace, so a file that takes the name meanwhile is never overwritten.
    std::expected<std::filesystem::path, std::string> move_aside(const std::string& e) {
        for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
            const std::filesystem::path backup = next_sibling_name(target_, "backup");
            auto moved = fs_.rename_noreplace(target_, backup);
            if (moved) return backup;
            if (moved.error().kind == fs::IoErrorKind::AlreadyExists) continue;
            return std::unexpected(fmt::format(
                "could not replace configuration at {}: atomic rename failed ({}); moving the existing configuration "
                "to a backup also failed: {}; the existing configuration was left in place",
                shown_, e, moved.error().message));
        }
        return std::unexpected(
            fmt::format("could not replace configuration at {} after atomic rename failed ({}): could not allocate a "
                        "unique backup beside {}; the existing configuration was left in place",
                        shown_, e, shown_));
    }

    const fs::FileSystem& fs_;
    std::string shown_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
};

std::expected<void, std::string> save_unlocked(const std::filesystem::path& path, const Settings& settings,
                                               const fs::FileSystem& fs) {
    const std::string shown = path.string();
    auto existing = detail::read_settings_text(path, fs);
    if (!existing) return std::unexpected(std::move(existing.error()));
    auto parsed = TomlEditor::parse(existing->value_or(""));
    if (!parsed) {
        return std::unexpected(fmt::format("could not parse {}: the existing configuration is malformed", shown));
    }
    TomlEditor& doc = *parsed;
    if (auto checked = check_record(settings); !checked) return checked;
    apply_record(doc, settings);
    if (!doc.ok() || !TomlEditor::parse(doc.text())) {
        return std::unexpected(fmt::format("could not validate generated configuration for {}", shown));
    }

    if (!path.has_relative_path()) {
        return std::unexpected(fmt::format("configuration path {} has no parent directory", shown));
    }
    // A linked settings file (kept in a dotfiles folder, say) keeps its link:
    // the file it names is the one replaced.
    std::filesystem::path target = path;
    if (auto st = fs.lstat(path); st && st->is_link()) {
        auto resolved = fs.canonicalize(path);
        if (!resolved) {
            return std::unexpected(fmt::format("could not read permissions for {}: {}", shown, resolved.error().message));
        }
        target = *resolved;
    }
    const std::filesystem::path parent = target.parent_path();
    if (!parent.empty()) {
        if (auto made = create_private_dirs(parent, fs); !made) {
            return std::unexpected(fmt::format("could not create {}: {}", parent.string(), made.error().message));
        }
    }
    // The file may come to hold API keys: a new one is private to the user,
    // a replaced one keeps its mode.
    std::uint32_t mode = 0600;
    if (auto st = fs.lstat(target); st) {
        mode = st->permissions();
    } else if (st.error().kind != fs::IoErrorKind::NotFound) {
        return std::unexpected(fmt::format("could not read permissions for {}: {}", shown, st.error().message));
    }
    if (!target.has_filename()) {
        return std::unexpected(fmt::format("configuration path {} has no file name", shown));
    }

    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        const std::filesystem::path temp = next_sibling_name(target, "tmp");
        auto fd = fs.create_exclusive(temp);
        if (!fd) {
            if (fd.error().kind == fs::IoErrorKind::AlreadyExists) continue;
            return std::unexpected(fmt::format("could not create a temporary configuration beside {}: {}", shown,
                                               fd.error().message));
        }
        return Install(fs, shown, target, temp).run(std::move(*fd), doc.text(), mode);
    }
    return std::unexpected(fmt::format("could not allocate a unique temporary configuration beside {}", shown));
}

}  // namespace

std::filesystem::path detail::sibling_name(const std::filesystem::path& target, std::string_view kind, long pid,
                                           std::uint64_t n) {
    const std::string name = fmt::format(".{}.tarvine-{}-{}-{}", target.filename().string(), kind, pid, n);
    return target.parent_path().empty() ? std::filesystem::path(name) : target.parent_path() / name;
}

std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings,
                                      const fs::FileSystem& fs) {
    std::lock_guard lock(save_mutex());
    return save_unlocked(path, settings, fs);
}

std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings) {
    return save(path, settings, fs::system_file_system());
}

std::expected<void, std::string> save_storage_settings(const std::filesystem::path& path, const Settings& settings) {
    if (!save(path, settings)) return std::unexpected(std::string("storage settings could not be saved"));
    return {};
}

std::expected<void, std::string> update(const std::filesystem::path& path,
                                        const std::function<void(Settings&)>& change, const fs::FileSystem& fs) {
    std::lock_guard lock(save_mutex());
    auto loaded = detail::load_with(path, fs);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    change(*loaded);
    return save_unlocked(path, *loaded, fs);
}

std::expected<void, std::string> update(const std::filesystem::path& path,
                                        const std::function<void(Settings&)>& change) {
    return update(path, change, fs::system_file_system());
}

}  // namespace tarvine::settings
