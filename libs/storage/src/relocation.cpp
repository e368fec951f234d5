#include "tarvine/storage/relocation.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tarvine::storage {

namespace {

constexpr int kTempDirAttempts = 128;

std::atomic<std::uint64_t> g_temp_counter{0};

std::unexpected<StorageError> fail(StorageError::Variant v) {
    return std::unexpected(StorageError{std::move(v)});
}

std::unexpected<StorageError> fail_io(std::string_view step, int err) {
    return std::unexpected(io_error(step, err));
}

std::unexpected<StorageError> cancelled() { return fail(StorageError::Cancelled{}); }

// rename(2) that never replaces what is at `to`: RENAME_NOREPLACE, or a
// check just before the rename where the file system cannot promise it.
std::expected<void, int> rename_no_replace(const FileSystem& fs, const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
    auto renamed = fs.rename_noreplace(from, to);
    if (renamed || renamed.error() != EINVAL) return renamed;
    auto there = fs.lstat(to);
    if (there) return std::unexpected(EEXIST);
    if (there.error() != ENOENT) return std::unexpected(there.error());
    return fs.rename(from, to);
}

bool is_taken_error(int err) { return err == EEXIST || err == ENOTEMPTY; }

// Lists `dir` into a vector: the listing's descriptor is closed before any
// of the entries is touched.
std::expected<std::vector<std::string>, StorageError> list_names(const FileSystem& fs,
                                                                 const std::filesystem::path& dir,
                                                                 std::string_view open_step,
                                                                 std::string_view entry_step) {
    std::vector<std::string> names;
    auto listed = fs.list_dir(dir, [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    if (!listed) {
        const ListError& e = listed.error();
        return fail_io(e.at == ListError::At::Open ? open_step : entry_step, e.os_error);
    }
    return names;
}

// Refuses a relocation or measurement root that is not a real directory.
std::expected<EntryMeta, StorageError> require_real_dir(const FileSystem& fs,
                                                        const std::filesystem::path& path,
                                                        std::string_view step) {
    auto meta = metadata_if_exists(path, step, fs);
    if (!meta) return std::unexpected(meta.error());
    if (!*meta) return fail(StorageError::SourceMissing{});
    if ((*meta)->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!(*meta)->is_dir()) return fail(StorageError::RootNotDirectory{});
    return **meta;
}

EntryKind kind_of(const EntryMeta& meta) { return {meta.is_dir(), meta.is_link()}; }

std::expected<void, int> unlink_entry(const FileSystem& fs, const std::filesystem::path& path,
                                      EntryKind kind) {
    // A link, whatever it points to, goes with unlink; rmdir would answer
    // ENOTDIR for it.
    return kind.is_dir && !kind.is_link ? fs.remove_dir(path) : fs.remove_file(path);
}

// Copies the tree below `source` into the empty folder `target`: folders
// created, regular files copied with their mode, links re-created as text.
// Anything else (a FIFO, a socket, a device) is refused before it is opened.
std::expected<void, StorageError> copy_tree(const FileSystem& fs,
                                            const std::filesystem::path& source,
                                            const std::filesystem::path& target,
                                            const std::atomic<bool>& cancel) {
    auto root = fs.lstat(source);
    if (!root) return fail_io("inspect relocation source", root.error());
    if (!root->is_dir() || root->is_link()) return fail(StorageError::RootNotDirectory{});

    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pending{{source, target}};
    while (!pending.empty()) {
        auto [from_dir, to_dir] = std::move(pending.back());
        pending.pop_back();
        auto names = list_names(fs, from_dir, "read cache directory", "read cache entry");
        if (!names) return std::unexpected(names.error());
        for (const std::string& name : *names) {
            if (cancel.load(std::memory_order_relaxed)) return cancelled();
            const std::filesystem::path from = from_dir / name;
            const std::filesystem::path to = to_dir / name;
            auto meta = metadata_if_exists(from, "inspect cache entry", fs);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;  // gone since the listing
            const EntryMeta& m = **meta;
            if (m.is_link()) {
                auto linked = copy_symlink(from, to, kind_of(m), fs);
                if (!linked) return linked;
            } else if (m.is_dir()) {
                if (auto made = fs.create_dir(to); !made) {
                    return fail_io("create copied cache directory", made.error());
                }
                pending.emplace_back(from, to);
            } else if (m.is_regular()) {
                if (auto copied = fs.copy_file(from, to, m.mode); !copied) {
                    return fail_io("copy cache file", copied.error());
                }
            } else {
                return fail(StorageError::UnsupportedFileType{});
            }
        }
    }
    return {};
}

// Copies `source` into a temporary folder beside `destination` and renames
// that into place. A failure removes the temporary folder again.
std::expected<void, StorageError> copy_into_place(const FileSystem& fs, const RelocationPlan& plan,
                                                  const std::atomic<bool>& cancel) {
    if (auto absent = require_absent_destination(plan.destination, fs); !absent) return absent;
    auto temp = create_relocation_temp_dir(plan.destination.parent_path(), fs);
    if (!temp) return std::unexpected(temp.error());

    auto installed = [&]() -> std::expected<void, StorageError> {
        if (auto copied = copy_tree(fs, plan.source, *temp, cancel); !copied) return copied;
        if (cancel.load()) return cancelled();
        // The source is deleted once this copy is saved as the cache's
        // folder; the copy must be on the device by then.
        if (auto synced = fs.sync_file_system(*temp); !synced) {
            return fail_io("sync copied cache directory", synced.error());
        }
        if (auto absent = require_absent_destination(plan.destination, fs); !absent) return absent;
        auto renamed = rename_no_replace(fs, *temp, plan.destination);
        if (!renamed) {
            if (is_taken_error(renamed.error())) return fail(StorageError::DestinationExists{});
            return fail_io("install copied cache directory", renamed.error());
        }
        return {};
    }();
    if (installed) return {};

    if (auto cleaned = remove_tree(*temp, fs); !cleaned) {
        return fail(StorageError::TempCleanupFailed{bounded_display_text(installed.error().message()),
                                                    bounded_display_text(cleaned.error().message())});
    }
    return installed;
}

std::expected<void, std::string> run_persist(const PersistRelocation& persist,
                                             const RelocationPlan& plan) {
    try {
        return persist(plan);
    } catch (...) {
        return std::unexpected(std::string("persistence callback panicked"));
    }
}

}  // namespace

bool is_cross_device_error(int os_error) { return os_error == EXDEV; }

std::expected<void, StorageError> require_absent_destination(const std::filesystem::path& path,
                                                             const FileSystem& fs) {
    auto meta = metadata_if_exists(path, "inspect relocation destination", fs);
    if (!meta) return std::unexpected(meta.error());
    if (!*meta) return {};
    if ((*meta)->is_link()) return fail(StorageError::RootIsSymlink{});
    return fail(StorageError::DestinationExists{});
}

std::expected<std::filesystem::path, StorageError> canonicalize_via_ancestor(
    const std::filesystem::path& path, const FileSystem& fs) {
    std::vector<std::string> missing;  // last name first
    std::filesystem::path current = path;
    for (;;) {
        auto canonical = fs.canonicalize(current);
        if (canonical) {
            std::filesystem::path result = std::move(*canonical);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it) result /= *it;
            return validate_cache_root(result, "canonical path", true);
        }
        if (canonical.error() != ENOENT) {
            return fail_io("canonicalize relocation destination", canonical.error());
        }
        if (!current.has_filename() || current.parent_path() == current) {
            return fail(StorageError::DangerousPath{"path has no existing ancestor"});
        }
        missing.push_back(current.filename().native());
        current = current.parent_path();
    }
}

std::expected<RelocationPlan, StorageError> prepare_relocation(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const FileSystem& fs) {
    auto src = validate_cache_root(source, "relocation source", false);
    if (!src) return std::unexpected(src.error());
    auto dst = validate_cache_root(destination, "relocation destination", false);
    if (!dst) return std::unexpected(dst.error());
    if (paths_overlap(*src, *dst)) return fail(StorageError::RelocationOverlap{});

    auto src_meta = fs.lstat(*src);
    if (!src_meta) {
        if (src_meta.error() == ENOENT) return fail(StorageError::SourceMissing{});
        return fail_io("inspect relocation source", src_meta.error());
    }
    if (src_meta->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!src_meta->is_dir()) return fail(StorageError::RootNotDirectory{});
    // A mounted volume as the source would be copied whole and then wiped.
    auto parent_meta = fs.stat(src->parent_path());
    if (!parent_meta) return fail_io("inspect relocation source", parent_meta.error());
    if (parent_meta->device != src_meta->device) {
        return fail(StorageError::DangerousPath{"filesystem root is not allowed"});
    }

    if (auto absent = require_absent_destination(*dst, fs); !absent) {
        return std::unexpected(absent.error());
    }
    auto src_canonical = fs.canonicalize(*src);
    if (!src_canonical) return fail_io("canonicalize relocation source", src_canonical.error());
    auto dst_canonical = canonicalize_via_ancestor(*dst, fs);
    if (!dst_canonical) return std::unexpected(dst_canonical.error());
    if (paths_overlap(*src_canonical, *dst_canonical)) return fail(StorageError::RelocationOverlap{});

    if (!dst->has_filename() || dst->parent_path() == *dst) {
        return fail(StorageError::DangerousPath{"destination has no parent"});
    }
    const std::filesystem::path parent = dst->parent_path();
    if (auto made = fs.create_dir_all(parent); !made) {
        return fail_io("create relocation parent directory", made.error());
    }
    auto parent_dir = fs.lstat(parent);
    if (!parent_dir) return fail_io("inspect relocation parent directory", parent_dir.error());
    if (parent_dir->is_link() || !parent_dir->is_dir()) {
        return fail(StorageError::RootNotDirectory{});
    }

    dst_canonical = canonicalize_via_ancestor(*dst, fs);
    if (!dst_canonical) return std::unexpected(dst_canonical.error());
    if (paths_overlap(*src_canonical, *dst_canonical)) return fail(StorageError::RelocationOverlap{});
    if (auto absent = require_absent_destination(*dst, fs); !absent) {
        return std::unexpected(absent.error());
    }
    return RelocationPlan{std::move(*src), std::move(*dst)};
}

std::expected<std::filesystem::path, StorageError> create_relocation_temp_dir(
    const std::filesystem::path& parent, const FileSystem& fs) {
    const auto pid = static_cast<long long>(::getpid());
    for (int attempt = 0; attempt < kTempDirAttempts; ++attempt) {
        const std::uint64_t n = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
        std::filesystem::path candidate =
            parent / fmt::format(".tarvine-storage-relocation-{}-{}.tmp", pid, n);
        auto made = fs.create_dir(candidate);
        if (made) return candidate;
        if (made.error() != EEXIST) return fail_io("create temporary relocation directory", made.error());
    }
    return fail(StorageError::TempDirExhausted{});
}

std::expected<void, StorageError> rollback_relocation(const std::filesystem::path& relocated,
                                                      const std::filesystem::path& former,
                                                      const FileSystem& fs) {
    auto there = metadata_if_exists(former, "inspect rollback source", fs);
    if (!there) return std::unexpected(there.error());
    if (*there) return fail(StorageError::DestinationExists{});

    auto moved = metadata_if_exists(relocated, "inspect rollback destination", fs);
    if (!moved) return std::unexpected(moved.error());
    if (!*moved) return fail(StorageError::SourceMissing{});
    if ((*moved)->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!(*moved)->is_dir()) return fail(StorageError::RootNotDirectory{});

    auto renamed = rename_no_replace(fs, relocated, former);
    if (!renamed) {
        if (is_taken_error(renamed.error())) return fail(StorageError::DestinationExists{});
        return fail_io("roll back cache rename", renamed.error());
    }
    return {};
}

std::expected<void, StorageError> remove_entry(const std::filesystem::path& path, EntryKind kind,
                                               const FileSystem& fs) {
    auto removed = unlink_entry(fs, path, kind);
    if (!removed) return fail_io("remove cache entry", removed.error());
    return {};
}

std::expected<void, StorageError> remove_tree(const std::filesystem::path& path,
                                              const FileSystem& fs) {
    auto root = metadata_if_exists(path, "inspect cleanup root", fs);
    if (!root) return std::unexpected(root.error());
    if (!*root) return {};
    if ((*root)->is_link() || !(*root)->is_dir()) {
        auto removed = unlink_entry(fs, path, kind_of(**root));
        if (!removed) return fail_io("remove cleanup entry", removed.error());
        return {};
    }

    struct Pending {
        std::filesystem::path path;
        bool listed = false;
    };
    std::vector<Pending> stack{{path, false}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.listed) {
            // Its children are gone; it may have been swapped meanwhile.
            const std::filesystem::path dir = std::move(top.path);
            stack.pop_back();
            auto meta = metadata_if_exists(dir, "inspect removal directory", fs);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;
            if ((*meta)->is_dir() && !(*meta)->is_link()) {
                if (auto removed = fs.remove_dir(dir); !removed) {
                    return fail_io("remove cache directory", removed.error());
                }
            } else if (auto removed = unlink_entry(fs, dir, kind_of(**meta)); !removed) {
                return fail_io("remove replaced cache entry", removed.error());
            }
            continue;
        }
        if (stack.size() > 1) {
            auto meta = metadata_if_exists(top.path, "inspect removal entry", fs);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) {
                stack.pop_back();
                continue;
            }
            if ((*meta)->is_link() || !(*meta)->is_dir()) {
                auto removed = remove_entry(top.path, kind_of(**meta), fs);
                if (!removed) return removed;
                stack.pop_back();
                continue;
            }
        }
        top.listed = true;
        const std::filesystem::path dir = top.path;
        auto names = list_names(fs, dir, "read removal directory", "read removal entry");
        if (!names) return std::unexpected(names.error());
        for (std::string& name : *names) stack.push_back({dir / name, false});
    }
    return {};
}

std::expected<void, StorageError> copy_symlink(const std::filesystem::path& link,
                                               const std::filesystem::path& destination,
                                               EntryKind kind, const FileSystem& fs) {
    auto target = fs.read_link(link);
    if (!target) return fail_io("read cache symbolic link", target.error());
    if (auto made = fs.create_symlink(*target, destination); !made) {
        return fail_io(kind.is_dir ? "copy cache directory symbolic link"
                                   : "copy cache file symbolic link",
                       made.error());
    }
    return {};
}

std::expected<StorageUsage, StorageError> measure_cache(const std::filesystem::path& root,
                                                        const std::atomic<bool>& cancel,
                                                        const FileSystem& fs) {
    auto valid = validate_cache_root(root, "measurement root", false);
    if (!valid) return std::unexpected(valid.error());
    if (auto dir = require_real_dir(fs, *valid, "inspect measurement root"); !dir) {
        return std::unexpected(dir.error());
    }

    StorageUsage usage;
    std::vector<std::filesystem::path> pending{*valid};
    while (!pending.empty()) {
        const std::filesystem::path dir = std::move(pending.back());
        pending.pop_back();
        auto names = list_names(fs, dir, "read cache directory", "read cache entry");
        if (!names) return std::unexpected(names.error());
        for (const std::string& name : *names) {
            if (cancel.load(std::memory_order_relaxed)) return cancelled();
            std::filesystem::path entry = dir / name;
            auto meta = metadata_if_exists(entry, "inspect cache entry", fs);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;
            if ((*meta)->is_dir() && !(*meta)->is_link()) {
                pending.push_back(std::move(entry));
            } else if (auto added = accumulate_usage(usage, **meta); !added) {
                return std::unexpected(added.error());
            }
        }
    }
    return usage;
}

std::expected<RelocationOutcome, StorageError> relocate_cache(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const std::atomic<bool>& cancel, const PersistRelocation& persist, const FileSystem& fs) {
    if (cancel.load()) return cancelled();
    auto plan = prepare_relocation(source, destination, fs);
    if (!plan) return std::unexpected(plan.error());
    if (cancel.load()) return cancelled();

    auto usage = measure_cache(plan->source, cancel, fs);
    if (!usage) return std::unexpected(usage.error());
    if (cancel.load()) return cancelled();

    bool copied = false;
    if (auto absent = require_absent_destination(plan->destination, fs); !absent) {
        return std::unexpected(absent.error());
    }
    auto renamed = rename_no_replace(fs, plan->source, plan->destination);
    if (!renamed) {
        if (is_taken_error(renamed.error())) return fail(StorageError::DestinationExists{});
        if (!is_cross_device_error(renamed.error())) {
            return fail_io("rename cache directory", renamed.error());
        }
        if (auto placed = copy_into_place(fs, *plan, cancel); !placed) {
            return std::unexpected(placed.error());
        }
        copied = true;
    }

    if (auto saved = run_persist(persist, *plan); !saved) {
        const std::string text = bounded_display_text(saved.error());
        auto undone = copied ? remove_tree(plan->destination, fs)
                             : rollback_relocation(plan->destination, plan->source, fs);
        if (undone) return fail(StorageError::PersistFailed{text});
        return fail(StorageError::PersistAndRollbackFailed{
            text, bounded_display_text(undone.error().message())});
    }

    if (copied) {
        if (auto removed = remove_tree(plan->source, fs); !removed) {
            return fail(StorageError::OldCleanupFailed{bounded_display_text(removed.error().message()),
                                                       usage->bytes, usage->files, true});
        }
    }
    return RelocationOutcome{*usage, copied};
}

}  // namespace tarvine::storage
