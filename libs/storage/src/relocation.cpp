#include "tarvine/storage/relocation.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "os_errors.hpp"

namespace tarvine::storage {

namespace {

constexpr int kTempDirAttempts = 128;

std::atomic<std::uint64_t> g_temp_counter{0};

std::unexpected<StorageError> fail(StorageError::Variant v) {
    return std::unexpected(StorageError{std::move(v)});
}

std::unexpected<StorageError> fail_io(std::string_view step, fs::IoError err) {
    return std::unexpected(io_error(step, std::move(err)));
}

std::unexpected<StorageError> cancelled() { return fail(StorageError::Cancelled{}); }

// Lists `dir` into a vector: the listing's descriptor is closed before any
// of the entries is touched.
std::expected<std::vector<std::string>, StorageError> list_names(const fs::FileSystem& files,
                                                                 const std::filesystem::path& dir,
                                                                 std::string_view step) {
    std::vector<std::string> names;
    auto listed = files.read_dir(dir, [&](std::string_view name, fs::EntryType) {
        names.emplace_back(name);
        return true;
    });
    if (!listed) return fail_io(step, listed.error());
    return names;
}

// Refuses a relocation or measurement root that is not a real directory.
std::expected<fs::EntryStat, StorageError> require_real_dir(const fs::FileSystem& files,
                                                        const std::filesystem::path& path,
                                                        std::string_view step) {
    auto meta = metadata_if_exists(path, step, files);
    if (!meta) return std::unexpected(meta.error());
    if (!*meta) return fail(StorageError::SourceMissing{});
    if ((*meta)->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!(*meta)->is_real_dir()) return fail(StorageError::RootNotDirectory{});
    return **meta;
}

EntryKind kind_of(const fs::EntryStat& meta) { return {meta.is_real_dir(), meta.is_link()}; }

std::expected<void, fs::IoError> unlink_entry(const fs::FileSystem& files,
                                              const std::filesystem::path& path, EntryKind kind) {
    // A link, whatever it points to, goes with unlink; rmdir would answer
    // ENOTDIR for it.
    return kind.is_dir && !kind.is_link ? files.remove_dir(path) : files.remove_file(path);
}

// Copies the regular file `from` to the new file `to` with permission bits
// `mode`. A name swapped for a FIFO or a device since it was inspected is
// refused before a byte is read.
std::expected<void, StorageError> copy_file(const fs::FileSystem& files,
                                            const std::filesystem::path& from,
                                            const std::filesystem::path& to, std::uint32_t mode) {
    constexpr std::string_view kStep = "copy cache file";
    auto in = fs::open_regular(files, from);
    if (!in) {
        if (fs::is_not_regular_file(in.error())) return fail(StorageError::UnsupportedFileType{});
        return fail_io(kStep, in.error());
    }
    auto out = files.create_exclusive(to);
    if (!out) return fail_io(kStep, out.error());
    std::vector<std::byte> buf(std::size_t{1} << 17);
    for (;;) {
        auto n = files.read(in->get(), buf);
        if (!n) {
            if (n.error().kind == fs::IoErrorKind::Interrupted) continue;
            return fail_io(kStep, n.error());
        }
        if (*n == 0) break;
        if (auto written = fs::write_all(files, out->get(), std::span(buf).first(*n)); !written) {
            return fail_io(kStep, written.error());
        }
    }
    // Created with the umask's mode and given the source's at the end.
    if (auto set = files.set_permissions(out->get(), mode & 07777); !set) {
        return fail_io(kStep, set.error());
    }
    return {};
}

// Copies the tree below `source` into the empty folder `target`: folders
// created, regular files copied with their mode, links re-created as text.
// Anything else (a FIFO, a socket, a device) is refused before it is opened.
std::expected<void, StorageError> copy_tree(const fs::FileSystem& files,
                                            const std::filesystem::path& source,
                                            const std::filesystem::path& target,
                                            const std::atomic<bool>& cancel) {
    auto root = files.lstat(source);
    if (!root) return fail_io("inspect relocation source", root.error());
    if (!root->is_real_dir()) return fail(StorageError::RootNotDirectory{});

    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pending{{source, target}};
    while (!pending.empty()) {
        auto [from_dir, to_dir] = std::move(pending.back());
        pending.pop_back();
        auto names = list_names(files, from_dir, "read cache directory");
        if (!names) return std::unexpected(names.error());
        for (const std::string& name : *names) {
            if (cancel.load(std::memory_order_relaxed)) return cancelled();
            const std::filesystem::path from = from_dir / name;
            const std::filesystem::path to = to_dir / name;
            auto meta = metadata_if_exists(from, "inspect cache entry", files);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;  // gone since the listing
            const fs::EntryStat& m = **meta;
            if (m.is_link()) {
                auto linked = copy_symlink(from, to, kind_of(m), files);
                if (!linked) return linked;
            } else if (m.is_real_dir()) {
                if (auto made = files.create_dir(to, 0777); !made) {
                    return fail_io("create copied cache directory", made.error());
                }
                pending.emplace_back(from, to);
            } else if (m.is_regular()) {
                if (auto copied = copy_file(files, from, to, m.permissions()); !copied) return copied;
            } else {
                return fail(StorageError::UnsupportedFileType{});
            }
        }
    }
    return {};
}

// Copies `source` into a temporary folder beside `destination` and renames
// that into place. A failure removes the temporary folder again.
std::expected<void, StorageError> copy_into_place(const fs::FileSystem& files,
                                                  const RelocationPlan& plan,
                                                  const std::atomic<bool>& cancel) {
    if (auto absent = require_absent_destination(plan.destination, files); !absent) return absent;
    auto temp = create_relocation_temp_dir(plan.destination.parent_path(), files);
    if (!temp) return std::unexpected(temp.error());

    auto installed = [&]() -> std::expected<void, StorageError> {
        if (auto copied = copy_tree(files, plan.source, *temp, cancel); !copied) return copied;
        if (cancel.load()) return cancelled();
        // The source is deleted once this copy is saved as the cache's
        // folder; the copy must be on the device by then.
        if (auto synced = files.sync_file_system(*temp); !synced) {
            return fail_io("sync copied cache directory", synced.error());
        }
        if (auto absent = require_absent_destination(plan.destination, files); !absent) return absent;
        auto renamed = files.rename_noreplace(*temp, plan.destination);
        if (!renamed) {
            if (detail::is_taken(renamed.error())) return fail(StorageError::DestinationExists{});
            return fail_io("install copied cache directory", renamed.error());
        }
        return {};
    }();
    if (installed) return {};

    if (auto cleaned = remove_tree(*temp, files); !cleaned) {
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

bool is_cross_device_error(const fs::IoError& error) {
    return error.kind == fs::IoErrorKind::CrossesDevices;
}

std::expected<void, StorageError> require_absent_destination(const std::filesystem::path& path,
                                                             const fs::FileSystem& files) {
    auto meta = metadata_if_exists(path, "inspect relocation destination", files);
    if (!meta) return std::unexpected(meta.error());
    if (!*meta) return {};
    if ((*meta)->is_link()) return fail(StorageError::RootIsSymlink{});
    return fail(StorageError::DestinationExists{});
}

std::expected<std::filesystem::path, StorageError> canonicalize_via_ancestor(
    const std::filesystem::path& path, const fs::FileSystem& files) {
    std::vector<std::string> missing;  // last name first
    std::filesystem::path current = path;
    for (;;) {
        auto canonical = files.canonicalize(current);
        if (canonical) {
            std::filesystem::path result = std::move(*canonical);
            for (auto it = missing.rbegin(); it != missing.rend(); ++it) result /= *it;
            return validate_cache_root(result, "canonical path", true);
        }
        if (!detail::is_not_found(canonical.error())) {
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
    const fs::FileSystem& files) {
    auto src = validate_cache_root(source, "relocation source", false);
    if (!src) return std::unexpected(src.error());
    auto dst = validate_cache_root(destination, "relocation destination", false);
    if (!dst) return std::unexpected(dst.error());
    if (paths_overlap(*src, *dst)) return fail(StorageError::RelocationOverlap{});

    auto src_meta = files.lstat(*src);
    if (!src_meta) {
        if (detail::is_not_found(src_meta.error())) return fail(StorageError::SourceMissing{});
        return fail_io("inspect relocation source", src_meta.error());
    }
    if (src_meta->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!src_meta->is_real_dir()) return fail(StorageError::RootNotDirectory{});
    // A mounted volume as the source would be copied whole and then wiped.
    auto parent_meta = files.stat(src->parent_path());
    if (!parent_meta) return fail_io("inspect relocation source", parent_meta.error());
    if (parent_meta->device != src_meta->device) {
        return fail(StorageError::DangerousPath{"filesystem root is not allowed"});
    }

    if (auto absent = require_absent_destination(*dst, files); !absent) {
        return std::unexpected(absent.error());
    }
    auto src_canonical = files.canonicalize(*src);
    if (!src_canonical) return fail_io("canonicalize relocation source", src_canonical.error());
    auto dst_canonical = canonicalize_via_ancestor(*dst, files);
    if (!dst_canonical) return std::unexpected(dst_canonical.error());
    if (paths_overlap(*src_canonical, *dst_canonical)) return fail(StorageError::RelocationOverlap{});

    if (!dst->has_filename() || dst->parent_path() == *dst) {
        return fail(StorageError::DangerousPath{"destination has no parent"});
    }
    const std::filesystem::path parent = dst->parent_path();
    if (auto made = files.create_dir_all(parent); !made) {
        return fail_io("create relocation parent directory", made.error());
    }
    auto parent_dir = files.lstat(parent);
    if (!parent_dir) return fail_io("inspect relocation parent directory", parent_dir.error());
    if (!parent_dir->is_real_dir()) {
        return fail(StorageError::RootNotDirectory{});
    }

    dst_canonical = canonicalize_via_ancestor(*dst, files);
    if (!dst_canonical) return std::unexpected(dst_canonical.error());
    if (paths_overlap(*src_canonical, *dst_canonical)) return fail(StorageError::RelocationOverlap{});
    if (auto absent = require_absent_destination(*dst, files); !absent) {
        return std::unexpected(absent.error());
    }
    return RelocationPlan{std::move(*src), std::move(*dst)};
}

std::expected<std::filesystem::path, StorageError> create_relocation_temp_dir(
    const std::filesystem::path& parent, const fs::FileSystem& files) {
    const auto pid = static_cast<long long>(::getpid());
    for (int attempt = 0; attempt < kTempDirAttempts; ++attempt) {
        const std::uint64_t n = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
        std::filesystem::path candidate =
            parent / fmt::format(".tarvine-storage-relocation-{}-{}.tmp", pid, n);
        auto made = files.create_dir(candidate, 0777);
        if (made) return candidate;
        if (made.error().kind != fs::IoErrorKind::AlreadyExists) return fail_io("create temporary relocation directory", made.error());
    }
    return fail(StorageError::TempDirExhausted{});
}

std::expected<void, StorageError> rollback_relocation(const std::filesystem::path& relocated,
                                                      const std::filesystem::path& former,
                                                      const fs::FileSystem& files) {
    auto there = metadata_if_exists(former, "inspect rollback source", files);
    if (!there) return std::unexpected(there.error());
    if (*there) return fail(StorageError::DestinationExists{});

    auto moved = metadata_if_exists(relocated, "inspect rollback destination", files);
    if (!moved) return std::unexpected(moved.error());
    if (!*moved) return fail(StorageError::SourceMissing{});
    if ((*moved)->is_link()) return fail(StorageError::RootIsSymlink{});
    if (!(*moved)->is_real_dir()) return fail(StorageError::RootNotDirectory{});

    auto renamed = files.rename_noreplace(relocated, former);
    if (!renamed) {
        if (detail::is_taken(renamed.error())) return fail(StorageError::DestinationExists{});
        return fail_io("roll back cache rename", renamed.error());
    }
    return {};
}

std::expected<void, StorageError> remove_entry(const std::filesystem::path& path, EntryKind kind,
                                               const fs::FileSystem& files) {
    auto removed = unlink_entry(files, path, kind);
    if (!removed) return fail_io("remove cache entry", removed.error());
    return {};
}

std::expected<void, StorageError> remove_tree(const std::filesystem::path& path,
                                              const fs::FileSystem& files) {
    auto root = metadata_if_exists(path, "inspect cleanup root", files);
    if (!root) return std::unexpected(root.error());
    if (!*root) return {};
    if (!(*root)->is_real_dir()) {
        auto removed = unlink_entry(files, path, kind_of(**root));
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
            auto meta = metadata_if_exists(dir, "inspect removal directory", files);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;
            if ((*meta)->is_real_dir()) {
                if (auto removed = files.remove_dir(dir); !removed) {
                    return fail_io("remove cache directory", removed.error());
                }
            } else if (auto removed = unlink_entry(files, dir, kind_of(**meta)); !removed) {
                return fail_io("remove replaced cache entry", removed.error());
            }
            continue;
        }
        if (stack.size() > 1) {
            auto meta = metadata_if_exists(top.path, "inspect removal entry", files);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) {
                stack.pop_back();
                continue;
            }
            if (!(*meta)->is_real_dir()) {
                auto removed = remove_entry(top.path, kind_of(**meta), files);
                if (!removed) return removed;
                stack.pop_back();
                continue;
            }
        }
        top.listed = true;
        const std::filesystem::path dir = top.path;
        auto names = list_names(files, dir, "read removal directory");
        if (!names) return std::unexpected(names.error());
        for (std::string& name : *names) stack.push_back({dir / name, false});
    }
    return {};
}

std::expected<void, StorageError> copy_symlink(const std::filesystem::path& link,
                                               const std::filesystem::path& destination,
                                               EntryKind kind, const fs::FileSystem& files) {
    auto target = files.read_link(link);
    if (!target) return fail_io("read cache symbolic link", target.error());
    if (auto made = files.create_symlink(*target, destination); !made) {
        return fail_io(kind.is_dir ? "copy cache directory symbolic link"
                                   : "copy cache file symbolic link",
                       made.error());
    }
    return {};
}

std::expected<StorageUsage, StorageError> measure_cache(const std::filesystem::path& root,
                                                        const std::atomic<bool>& cancel,
                                                        const fs::FileSystem& files) {
    auto valid = validate_cache_root(root, "measurement root", false);
    if (!valid) return std::unexpected(valid.error());
    if (auto dir = require_real_dir(files, *valid, "inspect measurement root"); !dir) {
        return std::unexpected(dir.error());
    }

    StorageUsage usage;
    std::vector<std::filesystem::path> pending{*valid};
    while (!pending.empty()) {
        const std::filesystem::path dir = std::move(pending.back());
        pending.pop_back();
        auto names = list_names(files, dir, "read cache directory");
        if (!names) return std::unexpected(names.error());
        for (const std::string& name : *names) {
            if (cancel.load(std::memory_order_relaxed)) return cancelled();
            std::filesystem::path entry = dir / name;
            auto meta = metadata_if_exists(entry, "inspect cache entry", files);
            if (!meta) return std::unexpected(meta.error());
            if (!*meta) continue;
            if ((*meta)->is_real_dir()) {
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
    const std::atomic<bool>& cancel, const PersistRelocation& persist, const fs::FileSystem& files) {
    if (cancel.load()) return cancelled();
    auto plan = prepare_relocation(source, destination, files);
    if (!plan) return std::unexpected(plan.error());
    if (cancel.load()) return cancelled();

    auto usage = measure_cache(plan->source, cancel, files);
    if (!usage) return std::unexpected(usage.error());
    if (cancel.load()) return cancelled();

    bool copied = false;
    if (auto absent = require_absent_destination(plan->destination, files); !absent) {
        return std::unexpected(absent.error());
    }
    auto renamed = files.rename_noreplace(plan->source, plan->destination);
    if (!renamed) {
        if (detail::is_taken(renamed.error())) return fail(StorageError::DestinationExists{});
        if (!is_cross_device_error(renamed.error())) {
            return fail_io("rename cache directory", renamed.error());
        }
        if (auto placed = copy_into_place(files, *plan, cancel); !placed) {
            return std::unexpected(placed.error());
        }
        copied = true;
    }

    if (auto saved = run_persist(persist, *plan); !saved) {
        const std::string text = bounded_display_text(saved.error());
        auto undone = copied ? remove_tree(plan->destination, files)
                             : rollback_relocation(plan->destination, plan->source, files);
        if (undone) return fail(StorageError::PersistFailed{text});
        return fail(StorageError::PersistAndRollbackFailed{
            text, bounded_display_text(undone.error().message())});
    }

    if (copied) {
        if (auto removed = remove_tree(plan->source, files); !removed) {
            return fail(StorageError::OldCleanupFailed{bounded_display_text(removed.error().message()),
                                                       usage->bytes, usage->files, true});
        }
    }
    return RelocationOutcome{*usage, copied};
}

}  // namespace tarvine::storage
