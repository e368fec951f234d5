#include "drafts/meta.hpp"

#include <array>
#include <cstddef>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "drafts/identity.hpp"
#include "drafts/known_folders.hpp"
#include "drafts/log.hpp"
#include "drafts/paths.hpp"
#include "tarvine/fs/utf8.hpp"

namespace tarvine::desktop::drafts {

namespace {

using std::filesystem::path;

std::unexpected<IoError> fail(IoErrorKind kind, std::string_view context, const path& p) {
    return std::unexpected(io_error(kind, context, p));
}

std::unexpected<IoError> fail_with(const IoError& source, std::string_view context, const path& p) {
    return std::unexpected(io_error_with_source(source, context, p));
}

bool is_not_found(const IoError& e) { return e.kind == IoErrorKind::NotFound; }

// Whether a metadata-related entry is present: absent, present as a regular
// file, or an error (a link, anything else, or a failed inspection).
std::expected<bool, IoError> inspect_metadata_path(const path& p, std::string_view label, const FileSystem& fs) {
    auto st = fs.lstat(p);
    if (!st) {
        if (is_not_found(st.error())) return false;
        return fail_with(st.error(), "inspect metadata file", p);
    }
    if (st->is_link()) return fail(IoErrorKind::PermissionDenied, fmt::format("{} must not be a symlink", label), p);
    if (!st->is_regular()) return fail(IoErrorKind::InvalidInput, fmt::format("{} is not a regular file", label), p);
    return true;
}

std::expected<void, IoError> ensure_meta_path_absent(const path& p, std::string_view label, const FileSystem& fs) {
    auto st = fs.lstat(p);
    if (!st) {
        if (is_not_found(st.error())) return {};
        return fail_with(st.error(), "inspect metadata path", p);
    }
    return fail(IoErrorKind::AlreadyExists, fmt::format("{} unexpectedly exists", label), p);
}

std::expected<path, IoError> allocate_meta_backup(const path& destination, const FileSystem& fs) {
    const auto dir = parent(destination);
    if (!dir) return fail(IoErrorKind::InvalidInput, "metadata destination has no parent directory", destination);
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        path candidate = *dir / unique_name(".meta-backup-");
        auto st = fs.lstat(candidate);
        if (st) continue;
        if (!is_not_found(st.error())) {
            return fail_with(st.error(), "inspect prospective metadata rollback backup", candidate);
        }
        return candidate;
    }
    return std::unexpected(IoError{IoErrorKind::AlreadyExists, "could not allocate a unique metadata rollback backup"});
}

std::expected<void, IoError> publish_meta_replacement(const path& staged, const path& destination,
                                                      const path& backup, const FileSystem& fs) {
    auto b = inspect_metadata_path(backup, "metadata rollback backup", fs);
    if (!b) return std::unexpected(b.error());
    if (!*b) return fail(IoErrorKind::NotFound, "metadata rollback backup disappeared before publication", backup);
    if (auto absent = ensure_meta_path_absent(destination, "metadata destination", fs); !absent) return absent;
    if (auto moved = fs.rename_noreplace(staged, destination); !moved) {
        return fail_with(moved.error(), "publish replacement metadata", destination);
    }
    return {};
}

std::expected<void, IoError> restore_meta_backup(const path& backup, const path& destination, const FileSystem& fs) {
    auto b = inspect_metadata_path(backup, "metadata rollback backup", fs);
    if (!b) return std::unexpected(b.error());
    if (!*b) return fail(IoErrorKind::NotFound, "metadata rollback backup is missing", backup);
    if (auto absent = ensure_meta_path_absent(destination, "metadata rollback destination", fs); !absent) {
        return absent;
    }
    if (auto moved = fs.rename_noreplace(backup, destination); !moved) {
        return fail_with(moved.error(), "restore metadata rollback backup", destination);
    }
    return {};
}

std::expected<void, IoError> remove_meta_backup(const path& destination, const path& backup, const FileSystem& fs) {
    auto d = inspect_metadata_path(destination, "committed metadata destination", fs);
    if (!d) return std::unexpected(d.error());
    if (!*d) return fail(IoErrorKind::NotFound, "committed metadata destination disappeared", destination);
    auto b = inspect_metadata_path(backup, "metadata rollback backup", fs);
    if (!b) return std::unexpected(b.error());
    if (*b) {
        if (auto removed = fs.remove_file(backup); !removed) {
            return fail_with(removed.error(), "remove metadata rollback backup", backup);
        }
    }
    return {};
}

// Accepts exactly one "name" member holding a string at the top level of an
// object; nested values are skipped.
class MetaSax : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::string> name;
    int name_members = 0;
    bool invalid = false;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& value) override {
        if (depth_ == 0) return reject();
        if (depth_ == 1 && name_value_) name = value;
        name_value_ = false;
        return true;
    }
    bool binary(binary_t&) override { return reject(); }
    bool start_object(std::size_t) override {
        if (depth_ == 1 && name_value_) return reject();
        ++depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1 && k == "name") {
            if (++name_members > 1) return reject();
            name_value_ = true;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0 || (depth_ == 1 && name_value_)) return reject();
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return reject();
    }

private:
    bool scalar() {
        if (depth_ == 0 || (depth_ == 1 && name_value_)) return reject();
        return true;
    }
    bool reject() {
        invalid = true;
        return false;
    }

    int depth_ = 0;
    bool name_value_ = false;
};

std::optional<std::string> read_meta_name(const path& dir, const FileSystem& fs) {
    const path p = dir / kMetaFileName;
    // Looked at before it is opened: opening a device can have effects of
    // its own.
    auto st = fs.lstat(p);
    if (!st || st->is_link() || !st->is_regular() || st->size > kMetaSizeLimit) return std::nullopt;
    auto text = fs::read_regular_file(fs, p, kMetaSizeLimit);
    if (!text) return std::nullopt;
    return parse_meta_json(*text);
}

}  // namespace

std::string truncate_utf8(std::string_view text) {
    if (text.size() <= kMetaNameLimit) return std::string(text);
    std::size_t cut = kMetaNameLimit;
    // Back off continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

std::expected<std::string, std::string> DraftMeta::to_json(std::string_view name) {
    if (!is_valid_utf8(name)) return std::unexpected(std::string("draft name is not valid UTF-8"));
    std::string out;
    out.reserve(name.size() + 12);
    out.append("{\"name\":\"");
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case 0x08: out.append("\\b"); break;
            case 0x09: out.append("\\t"); break;
            case 0x0A: out.append("\\n"); break;
            case 0x0C: out.append("\\f"); break;
            case 0x0D: out.append("\\r"); break;
            default:
                if (c < 0x20) {
                    out.append(fmt::format("\\u{:04x}", static_cast<unsigned>(c)));
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.append("\"}");
    return out;
}

std::optional<std::string> parse_meta_json(std::string_view bytes) {
    // The reader below would skip a byte-order mark; the format has none.
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    MetaSax sax;
    const bool ok = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &sax,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok || sax.invalid || sax.name_members != 1 || !sax.name) return std::nullopt;
    return std::move(sax.name);
}

std::string read_meta(const path& draft_dir, const FileSystem& fs) {
    auto name = read_meta_name(draft_dir, fs);
    if (!name) return std::string(kFallbackDraftName);
    std::string cut = truncate_utf8(*name);
    if (fs::utf8::is_blank(cut)) return std::string(kFallbackDraftName);
    return cut;
}

std::expected<void, IoError> atomic_replace_meta(const path& staged, const path& destination, const FileSystem& fs) {
    const auto staged_parent = parent(staged);
    const auto dest_parent = parent(destination);
    const bool beside = (!staged_parent && !dest_parent) ||
                        (staged_parent && dest_parent && paths_equal(*staged_parent, *dest_parent));
    if (!beside) {
        return fail(IoErrorKind::InvalidInput, "metadata temporary file is not beside its destination", staged);
    }
    auto s = inspect_metadata_path(staged, "metadata temporary file", fs);
    if (!s) return std::unexpected(s.error());
    if (!*s) return fail(IoErrorKind::NotFound, "metadata temporary file does not exist", staged);

    auto first = fs.rename(staged, destination);
    if (first) return {};
    const IoError& r = first.error();

    auto d = inspect_metadata_path(destination, "metadata destination", fs);
    if (!d) return std::unexpected(d.error());
    if (!*d) return fail_with(r, "publish draft metadata with atomic rename", destination);

    auto backup = allocate_meta_backup(destination, fs);
    if (!backup) {
        return std::unexpected(IoError{
            backup.error().kind,
            fmt::format("atomic metadata replacement failed ({}); could not allocate a rollback backup: {}",
                        r.message, backup.error().message)});
    }
    s = inspect_metadata_path(staged, "metadata temporary file", fs);
    if (!s) return std::unexpected(s.error());
    if (!*s) return fail(IoErrorKind::NotFound, "metadata temporary file disappeared before fallback publication", staged);
    d = inspect_metadata_path(destination, "metadata destination", fs);
    if (!d) return std::unexpected(d.error());
    if (!*d) {
        return fail(IoErrorKind::NotFound, "metadata destination disappeared before fallback publication", destination);
    }
    if (auto absent = ensure_meta_path_absent(*backup, "metadata rollback backup", fs); !absent) return absent;

    if (auto moved = fs.rename_noreplace(destination, *backup); !moved) {
        return std::unexpected(IoError{
            moved.error().kind,
            fmt::format("atomic metadata replacement failed ({}); moving the existing metadata to a rollback "
                        "backup also failed: {}; the existing metadata was left in place",
                        r.message, moved.error().message)});
    }

    if (auto published = publish_meta_replacement(staged, destination, *backup, fs); !published) {
        const IoError& g = published.error();
        if (auto restored = restore_meta_backup(*backup, destination, fs); !restored) {
            return std::unexpected(IoError{
                g.kind,
                fmt::format("could not publish replacement metadata after backing up the existing file: {}; "
                            "restoring the original metadata failed: {}; the original metadata was retained at '{}'",
                            g.message, restored.error().message, display_path(*backup))});
        }
        return std::unexpected(IoError{
            g.kind,
            fmt::format("could not publish replacement metadata after backing up the existing file: {}; the "
                        "original metadata was restored",
                        g.message)});
    }

    if (auto cleaned = remove_meta_backup(destination, *backup, fs); !cleaned) {
        log_warning(kMetaTarget, "metadata committed but rollback backup cleanup failed",
                    {{"path", display_path(*backup)}, {"error", cleaned.error().message}});
    }
    return {};
}

std::expected<void, IoError> write_meta_file(StagingFile staged, std::string_view json,
                                             const MetaPublishTarget& target, const FileSystem& fs) {
    {
        UniqueFd file = std::move(staged.file);
        const auto bytes = std::as_bytes(std::span(json.data(), json.size()));
        if (auto written = write_all(fs, file.get(), bytes); !written) {
            return fail_with(written.error(), "write draft metadata", staged.path);
        }
        if (auto synced = fs.sync(file.get()); !synced) {
            return fail_with(synced.error(), "sync draft metadata", staged.path);
        }
    }
    if (auto same = check_root_unchanged(target.root, target.canonical_root, fs); !same) return same;
    auto dir = check_draft_dir(target.canonical_root, target.id, fs);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) {
        return fail(IoErrorKind::NotFound, "draft directory disappeared before metadata publication",
                    target.project_path);
    }
    if (!paths_equal(**dir, target.canonical_dir)) {
        return fail(IoErrorKind::PermissionDenied, "draft directory changed before metadata publication",
                    target.project_path);
    }
    if (auto project = check_project_file(**dir, fs); !project) return std::unexpected(project.error());
    if (auto meta = check_meta_file(**dir, fs); !meta) return meta;
    if (auto replaced = atomic_replace_meta(staged.path, **dir / kMetaFileName, fs); !replaced) return replaced;
    // The rename is done; making it durable is best effort and does not undo
    // the publication.
    (void)fs.sync_dir(**dir);
    return {};
}

std::expected<void, IoError> publish_meta(const path& root, const path& project_path, std::string_view name,
                                          const FileSystem& fs) {
    auto id = parse_project_path(root, project_path);
    if (!id) return std::unexpected(id.error());
    auto canonical_root = check_root(root, fs);
    if (!canonical_root) return std::unexpected(canonical_root.error());
    if (!*canonical_root) return fail(IoErrorKind::NotFound, "draft root does not exist", root);
    auto dir = check_draft_dir(**canonical_root, *id, fs);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) return fail(IoErrorKind::NotFound, "draft directory does not exist", project_path);
    if (auto project = check_project_file(**dir, fs); !project) return std::unexpected(project.error());
    if (auto meta = check_meta_file(**dir, fs); !meta) return meta;

    auto json = DraftMeta::to_json(truncate_utf8(name));
    if (!json) return std::unexpected(IoError{IoErrorKind::InvalidData, json.error()});
    if (json->size() > kMetaSizeLimit) {
        return std::unexpected(IoError{IoErrorKind::InvalidData, "bounded draft metadata exceeded its size limit"});
    }
    auto staged = create_transactional_file(**dir, "meta-write", fs);
    if (!staged) return std::unexpected(staged.error());
    const path staged_path = staged->path;

    const MetaPublishTarget target{root, **canonical_root, *id, project_path, **dir};
    auto result = write_meta_file(std::move(*staged), *json, target, fs);
    if (!result) {
        if (auto removed = fs.remove_file(staged_path); !removed && !is_not_found(removed.error())) {
            log_warning(kMetaTarget, "failed to remove a staged metadata file",
                        {{"path", display_path(staged_path)}, {"error", removed.error().message}});
        }
    }
    return result;
}

void write_meta(const path& project_path, std::string_view name, const FileSystem& fs) {
    if (auto written = publish_meta(drafts_root(), project_path, name, fs); !written) {
        log_warning(kMetaTarget, "draft meta write failed",
                    {{"project", display_path(project_path)}, {"error", written.error().message}});
    }
}

}  // namespace tarvine::desktop::drafts
