#include "tarvine/fs/atomic_replace.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include <atomic>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace tarvine::fs {

namespace {

constexpr int kMaxNameAttempts = 128;

// Shared by every sibling name of every replace in the process.
std::atomic<std::uint64_t> g_name_counter{0};

IoError invalid_input(std::string text) { return IoError{IoErrorKind::InvalidInput, std::move(text)}; }

struct SplitPath {
    bool has_parent = false;
    std::string parent;  // empty for a bare name
    bool has_file_name = false;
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
    out.has_file_name = parts.back() != "." && parts.back() != "..";
    return out;
}

std::filesystem::path parent_of(const std::filesystem::path& destination) {
    const SplitPath sp = split_path(destination.native());
    return sp.parent.empty() ? std::filesystem::path(".") : std::filesystem::path(sp.parent);
}

// Removes the temporary file / the empty backup directory on the way out of
// a failure; a removal that fails (but not for want of the entry) is added
// to the error's text, which keeps its kind.
IoError cleanup_temporary(const FileSystem& fs, const std::filesystem::path& temporary, std::string_view noun,
                          IoError error) {
    const auto removed = fs.remove_file(temporary);
    if (!removed && removed.error().kind != IoErrorKind::NotFound) {
        error.message += fmt::format("; temporary {} cleanup also failed: {}; a temporary sibling may remain", noun,
                                     removed.error().message);
    }
    return error;
}

IoError cleanup_backup_dir(const FileSystem& fs, const std::filesystem::path& backup, IoError error) {
    const auto removed = fs.remove_dir(backup);
    if (!removed && removed.error().kind != IoErrorKind::NotFound) {
        error.message += "; empty rollback-backup cleanup also failed: " + removed.error().message +
                         "; an empty sibling directory may remain";
    }
    return error;
}

// A fresh backup directory beside the destination, or the error that says
// why there is none.
std::expected<std::filesystem::path, IoError> make_backup_dir(const FileSystem& fs,
                                                              const std::filesystem::path& destination,
                                                              std::string_view noun) {
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        auto name = sibling_path(destination, noun, "backup");
        if (!name) return std::unexpected(name.error());
        // Only the process's user needs the backup of the old file.
        auto made = fs.create_dir(*name, 0700);
        if (made) return std::move(*name);
        if (made.error().kind != IoErrorKind::AlreadyExists) {
            return std::unexpected(
                IoError::with_context(fmt::format("could not create a rollback backup for the {}", noun), made.error()));
        }
    }
    return std::unexpected(
        IoError{IoErrorKind::AlreadyExists, fmt::format("could not allocate a unique rollback backup for the {}", noun)});
}

// The pid of a temporary's name "<prefix><pid>-<n>", or 0 when the rest of
// the name is not exactly two decimal numbers.
pid_t temporary_pid(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    const std::string_view rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    const auto digits = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (ec != std::errc{} || end != rest.data() + dash || pid <= 0 || pid > 0x3FFFFFFF) return 0;
    return static_cast<pid_t>(pid);
}

bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::size_t remove_dead_temporaries(const FileSystem& fs, const std::filesystem::path& destination,
                                    std::string_view noun) {
    const SplitPath sp = split_path(destination.native());
    if (!sp.has_parent || !sp.has_file_name) return 0;
    const std::filesystem::path dir = parent_of(destination);
    const std::string prefix = fmt::format(".tarvine-{}-tmp-", noun);
    std::vector<std::string> candidates;
    (void)fs.read_dir(dir, [&](std::string_view name, EntryType type) {
        if (type == EntryType::Regular && temporary_pid(name, prefix) != 0) candidates.emplace_back(name);
        return true;
    });
    std::size_t removed = 0;
    for (const std::string& name : candidates) {
        const pid_t pid = temporary_pid(name, prefix);
        // A save of this process, or of one still running, may yet rename it.
        if (pid == ::getpid() || process_runs(pid)) continue;
        const std::filesystem::path path = dir / name;
        auto file = fs.open_read(path);
        if (!file) continue;
        // A process of the same id on another machine sharing the folder
        // still holds its lock while it writes.
        const auto locked = fs.try_lock(file->get());
        if (!locked || !*locked) continue;
        const auto held = fs.fstat(file->get());
        const auto named = fs.lstat(path);
        if (!held || !named || !held->is_regular() || held->device != named->device || held->inode != named->inode) {
            continue;
        }
        if (fs.remove_file(path)) ++removed;
    }
    return removed;
}

std::expected<std::optional<std::uint32_t>, IoError> inspect_destination(const FileSystem& fs,
                                                                         const std::filesystem::path& destination,
                                                                         std::string_view noun) {
    const auto st = fs.lstat(destination);
    if (!st) {
        if (st.error().kind == IoErrorKind::NotFound) return std::optional<std::uint32_t>{};
        return std::unexpected(
            IoError::with_context(fmt::format("could not inspect the {} destination", noun), st.error()));
    }
    if (st->is_link()) {
        return std::unexpected(
            invalid_input(fmt::format("refusing to save through a symbolic-link {} destination", noun)));
    }
    if (!st->is_regular()) {
        return std::unexpected(invalid_input(fmt::format("{} destination is not a regular file", noun)));
    }
    return std::optional<std::uint32_t>{st->permissions()};
}

std::expected<std::filesystem::path, IoError> sibling_path(const std::filesystem::path& destination,
                                                           std::string_view noun, std::string_view role) {
    const SplitPath sp = split_path(destination.native());
    if (!sp.has_parent) return std::unexpected(invalid_input(fmt::format("{} destination has no parent directory", noun)));
    if (!sp.has_file_name) return std::unexpected(invalid_input(fmt::format("{} destination has no file name", noun)));
    const std::string name =
        fmt::format(".tarvine-{}-{}-{}-{}", noun, role, ::getpid(), g_name_counter.fetch_add(1));
    const std::filesystem::path dir = sp.parent.empty() ? std::filesystem::path(".") : std::filesystem::path(sp.parent);
    return dir / name;
}

std::expected<void, IoError> atomic_replace(const FileSystem& fs, const std::filesystem::path& destination,
                                            std::string_view bytes, std::string_view noun) {
    // What is there now.
    const auto inspected = inspect_destination(fs, destination, noun);
    if (!inspected) return std::unexpected(inspected.error());
    const std::optional<std::uint32_t> permissions = *inspected;
    remove_dead_temporaries(fs, destination, noun);

    // A fresh temporary sibling; a taken name moves on to the next one.
    std::filesystem::path temporary;
    UniqueFd file;
    for (int attempt = 0; attempt < kMaxNameAttempts && !file.valid(); ++attempt) {
        auto name = sibling_path(destination, noun, "tmp");
        if (!name) return std::unexpected(name.error());
        auto created = fs.create_exclusive(*name);
        if (created) {
            temporary = std::move(*name);
            file = std::move(*created);
            // Held until the descriptor closes: tells a later save's clean-up,
            // wherever it runs, that this temporary is still being written.
            (void)fs.try_lock(file.get());
        } else if (created.error().kind != IoErrorKind::AlreadyExists) {
            return std::unexpected(
                IoError::with_context(fmt::format("could not create a temporary {} file", noun), created.error()));
        }
    }
    if (!file.valid()) {
        return std::unexpected(
            IoError{IoErrorKind::AlreadyExists, fmt::format("could not allocate a unique temporary {} file", noun)});
    }
    const auto fail = [&](IoError e) -> std::unexpected<IoError> {
        file.reset();
        return std::unexpected(cleanup_temporary(fs, temporary, noun, std::move(e)));
    };

    if (auto r = write_all(fs, file.get(), std::as_bytes(std::span(bytes.data(), bytes.size()))); !r) {
        return fail(IoError::with_context(fmt::format("could not write the temporary {}", noun), r.error()));
    }
    if (permissions) {
        if (auto r = fs.set_permissions(file.get(), *permissions); !r) {
            return fail(IoError::with_context(fmt::format("could not preserve {} file permissions", noun), r.error()));
        }
    }
    // On the device before it takes the destination's name.
    if (auto r = fs.sync(file.get()); !r) {
        return fail(IoError::with_context(fmt::format("could not sync the temporary {}", noun), r.error()));
    }
    file.reset();

    // The destination may have become a link or a directory meanwhile.
    if (auto again = inspect_destination(fs, destination, noun); !again) return fail(again.error());
    const auto installed = fs.rename(temporary, destination);
    if (installed) {
        // Durability of the rename; the new file is in place either way.
        (void)fs.sync_dir(parent_of(destination));
        return {};
    }
    const IoError& rename_error = installed.error();

    const auto now = inspect_destination(fs, destination, noun);
    if (!now) return fail(now.error());
    if (!*now) {
        return fail(IoError::with_context(fmt::format("could not atomically install the new {}", noun), rename_error));
    }

    // The old file goes into a backup directory so that the new one can take
    // the freed name with a rename that does not replace anything.
    const auto backup = make_backup_dir(fs, destination, noun);
    if (!backup) {
        return fail(IoError{backup.error().kind,
                            fmt::format("atomic {} replacement failed ({}); rollback backup creation also failed: {}",
                                        noun, rename_error.message, backup.error().message)});
    }
    const std::filesystem::path original = *backup / "original";
    if (auto moved = fs.rename(destination, original); !moved) {
        IoError e{moved.error().kind,
                  fmt::format("atomic {0} replacement failed ({1}); moving the existing {0} to a rollback backup also "
                              "failed: {2}; the existing {0} was left in place",
                              noun, rename_error.message, moved.error().message)};
        return fail(cleanup_backup_dir(fs, *backup, std::move(e)));
    }

    const auto second = fs.rename(temporary, destination);
    if (second) {
        (void)fs.remove_file(original);
        (void)fs.remove_dir(*backup);
        (void)fs.sync_dir(parent_of(destination));
        return {};
    }

    // Put the old file back.
    const IoError& install_error = second.error();
    const std::string head = fmt::format("could not install the new {} after creating a rollback backup: {}", noun,
                                         install_error.message);
    if (auto restored = fs.rename(original, destination); restored) {
        IoError e{install_error.kind, fmt::format("{}; the original {} was restored", head, noun)};
        return fail(cleanup_backup_dir(fs, *backup, std::move(e)));
    } else {
        return fail(IoError{install_error.kind,
                            fmt::format("{0}; restoring the original {1} failed: {2}; the original {1} was retained "
                                        "in a sibling backup",
                                        head, noun, restored.error().message)});
    }
}

}  // namespace tarvine::fs
