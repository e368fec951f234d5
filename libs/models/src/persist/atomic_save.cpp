#include "tarvine/models/persist/atomic_save.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace tarvine::models::persist {

namespace {

constexpr int kMaxNameAttempts = 128;

// Shared by every sibling name of every save in the process.
std::atomic<std::uint64_t> g_name_counter{0};

IoError invalid_input(std::string_view text) { return IoError{IoErrorKind::InvalidInput, std::string(text)}; }

struct SplitPath {
    bool has_parent = false;
    std::string parent;  // empty for a bare name
    bool has_file_name = false;
    std::string file_name;
};

// Parent and file name by the usual component rules: repeated and trailing
// separators and inner "." components do not count; a root or an empty path
// has no parent; a last component of "." or ".." is no file name.
SplitPath split_path(const std::string& s) {
    const bool rooted = !s.empty() && s.front() == '/';
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == '/') ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != '/') ++i;
        const std::string_view part(s.data() + start, i - start);
        if (part.empty()) continue;
        if (part == "." && (rooted || !parts.empty() || start != 0)) continue;
        parts.push_back(part);
    }
    SplitPath out;
    if (parts.empty()) {
        return out;  // "" or "/"
    }
    out.has_parent = true;
    if (rooted) out.parent.assign(1, '/');
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (!out.parent.empty() && out.parent.back() != '/') out.parent.push_back('/');
        out.parent.append(parts[k]);
    }
    const std::string_view last = parts.back();
    if (last != "." && last != "..") {
        out.has_file_name = true;
        out.file_name = std::string(last);
    }
    return out;
}

std::filesystem::path parent_of(const std::filesystem::path& destination) {
    const SplitPath sp = split_path(destination.native());
    return sp.parent.empty() ? std::filesystem::path(".") : std::filesystem::path(sp.parent);
}

IoError composed(IoErrorKind kind, std::string text) { return IoError{kind, std::move(text)}; }

}  // namespace

std::expected<std::optional<std::uint32_t>, IoError> inspect_destination(
    FileSystem& fs, const std::filesystem::path& destination) {
    const auto st = fs.symlink_status(destination);
    if (!st) {
        if (st.error().kind == IoErrorKind::NotFound) {
            return std::optional<std::uint32_t>{};
        }
        return std::unexpected(IoError::with_context("could not inspect the project destination", st.error()));
    }
    if (st->type == FileStatus::Type::Symlink) {
        return std::unexpected(invalid_input("refusing to save through a symbolic-link project destination"));
    }
    if (st->type != FileStatus::Type::Regular) {
        return std::unexpected(invalid_input("project destination is not a regular file"));
    }
    return std::optional<std::uint32_t>{st->permissions};
}

std::expected<std::filesystem::path, IoError> split_destination(FileSystem& fs,
                                                                const std::filesystem::path& destination,
                                                                std::string_view role) {
    const SplitPath sp = split_path(destination.native());
    if (!sp.has_parent) {
        return std::unexpected(invalid_input("project destination has no parent directory"));
    }
    if (!sp.has_file_name) {
        return std::unexpected(invalid_input("project destination has no file name"));
    }
    std::string name = ".tarvine-project-";
    name.append(role);
    name.push_back('-');
    name += std::to_string(fs.process_id());
    name.push_back('-');
    name += std::to_string(g_name_counter.fetch_add(1));
    const std::filesystem::path dir = sp.parent.empty() ? std::filesystem::path(".") : std::filesystem::path(sp.parent);
    return dir / name;
}

IoError cleanup_temporary(FileSystem& fs, const std::filesystem::path& temporary, IoError error) {
    const auto removed = fs.remove_file(temporary);
    if (!removed && removed.error().kind != IoErrorKind::NotFound) {
        error.message += "; temporary project cleanup also failed: " + removed.error().message +
                         "; a temporary sibling may remain";
    }
    return error;
}

IoError cleanup_backup_dir(FileSystem& fs, const std::filesystem::path& backup, IoError error) {
    const auto removed = fs.remove_directory(backup);
    if (!removed && removed.error().kind != IoErrorKind::NotFound) {
        error.message += "; empty rollback-backup cleanup also failed: " + removed.error().message +
                         "; an empty sibling directory may remain";
    }
    return error;
}

std::expected<void, IoError> atomic_write_project(FileSystem& fs, const std::filesystem::path& destination,
                                                  std::string_view bytes) {
    // 1. What is there now.
    const auto inspected = inspect_destination(fs, destination);
    if (!inspected) {
        return std::unexpected(inspected.error());
    }
    const std::optional<std::uint32_t> permissions = *inspected;

    // 2, 3. A fresh temporary sibling; a taken name moves on to the next one.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxNameAttempts && fd < 0; ++attempt) {
        auto name = split_destination(fs, destination, "tmp");
        if (!name) {
            return std::unexpected(name.error());
        }
        auto created = fs.create_new_file(*name);
        if (created) {
            temporary = std::move(*name);
            fd = *created;
        } else if (created.error().kind != IoErrorKind::AlreadyExists) {
            return std::unexpected(IoError::with_context("could not create a temporary project file", created.error()));
        }
    }
    if (fd < 0) {
        return std::unexpected(
            composed(IoErrorKind::AlreadyExists, "could not allocate a unique temporary project file"));
    }
    bool open = true;
    const auto fail = [&](IoError e) -> std::unexpected<IoError> {
        if (open) {
            fs.close(fd);
            open = false;
        }
        return std::unexpected(cleanup_temporary(fs, temporary, std::move(e)));
    };

    // 4. All the bytes.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto n = fs.write(fd, std::span<const char>(bytes.data() + written, bytes.size() - written));
        if (!n) {
            if (n.error().kind == IoErrorKind::Interrupted) {
                continue;
            }
            return fail(IoError::with_context("could not write the temporary project", n.error()));
        }
        if (*n == 0) {
            return fail(IoError::with_context("could not write the temporary project",
                                              IoError{IoErrorKind::WriteZero, "failed to write whole buffer"}));
        }
        written += *n;
    }
    // 5. The old file's permissions.
    if (permissions) {
        if (auto r = fs.set_permissions(fd, *permissions); !r) {
            return fail(IoError::with_context("could not preserve project file permissions", r.error()));
        }
    }
    // 6, 7. On the device before it takes the destination's name.
    if (auto r = fs.sync(fd); !r) {
        return fail(IoError::with_context("could not sync the temporary project", r.error()));
    }
    fs.close(fd);
    open = false;

    // 8. The destination may have become a link or a directory meanwhile.
    if (auto again = inspect_destination(fs, destination); !again) {
        return fail(again.error());
    }
    // 9. The atomic replace.
    const auto installed = fs.rename(temporary, destination);
    if (installed) {
        // Durability of the rename; the new file is in place either way.
        (void)fs.sync_directory(parent_of(destination));
        return {};
    }
    const IoError& rename_error = installed.error();

    // 10, 11.
    const auto now = inspect_destination(fs, destination);
    if (!now) {
        return fail(now.error());
    }
    if (!*now) {
        return fail(IoError::with_context("could not atomically install the new project", rename_error));
    }

    // 12. A backup directory for the old file.
    std::filesystem::path backup;
    std::optional<IoError> backup_error;
    bool have_backup = false;
    for (int attempt = 0; attempt < kMaxNameAttempts && !have_backup && !backup_error; ++attempt) {
        auto name = split_destination(fs, destination, "backup");
        if (!name) {
            backup_error = name.error();
            break;
        }
        auto made = fs.create_directory(*name);
        if (made) {
            backup = std::move(*name);
            have_backup = true;
        } else if (made.error().kind != IoErrorKind::AlreadyExists) {
            backup_error = IoError::with_context("could not create a rollback backup for the project", made.error());
        }
    }
    if (!have_backup && !backup_error) {
        backup_error = composed(IoErrorKind::AlreadyExists, "could not allocate a unique rollback backup for the project");
    }
    if (backup_error) {
        return fail(composed(backup_error->kind, "atomic project replacement failed (" + rename_error.message +
                                                     "); rollback backup creation also failed: " +
                                                     backup_error->message));
    }

    // 13. The old file into the backup.
    const std::filesystem::path original = backup / "original";
    if (auto moved = fs.rename(destination, original); !moved) {
        IoError e = composed(moved.error().kind,
                             "atomic project replacement failed (" + rename_error.message +
                                 "); moving the existing project to a rollback backup also failed: " +
                                 moved.error().message + "; the existing project was left in place");
        return fail(cleanup_backup_dir(fs, backup, std::move(e)));
    }

    // 14. The new file into the freed name.
    const auto second = fs.rename(temporary, destination);
    if (second) {
        (void)fs.remove_file(original);
        (void)fs.remove_directory(backup);
        (void)fs.sync_directory(parent_of(destination));
        return {};
    }

    // 15. Put the old file back.
    const IoError& install_error = second.error();
    if (auto restored = fs.rename(original, destination); restored) {
        IoError e = composed(install_error.kind,
                             "could not install the new project after creating a rollback backup: " +
                                 install_error.message + "; the original project was restored");
        return fail(cleanup_backup_dir(fs, backup, std::move(e)));
    } else {
        return fail(composed(install_error.kind,
                             "could not install the new project after creating a rollback backup: " +
                                 install_error.message + "; restoring the original project failed: " +
                                 restored.error().message +
                                 "; the original project was retained in a sibling backup"));
    }
}

std::expected<void, IoError> atomic_write_project(const std::filesystem::path& destination, std::string_view bytes) {
    return atomic_write_project(system_file_system(), destination, bytes);
}

std::expected<void, IoError> save_document(FileSystem& fs, const std::filesystem::path& destination,
                                           JsonWriter&& writer) {
    auto text = std::move(writer).finish();
    if (!text) {
        return std::unexpected(std::move(text.error()));
    }
    return atomic_write_project(fs, destination, *text);
}

std::expected<void, IoError> save_document(const std::filesystem::path& destination, JsonWriter&& writer) {
    return save_document(system_file_system(), destination, std::move(writer));
}

}  // namespace tarvine::models::persist
