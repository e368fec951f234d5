#include "bundle_staging.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace tarvine::models::templates::detail {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<unsigned> g_staging_counter{0};

std::string join(std::span<const std::string_view> components, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out.push_back('/');
        }
        out.append(components[i]);
    }
    return out;
}

std::string name_of(std::string_view component) { return std::string(component); }

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = o.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

std::expected<StagingTree, std::string> StagingTree::create(const std::filesystem::path& destination) {
    const std::filesystem::path parent = destination.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        return std::unexpected(
            fmt::format("cannot create folder {}: {}", parent.string(), ec.message()));
    }

    StagingTree t;
    t.destination_ = destination;
    t.dest_name_ = destination.filename().string();
    t.parent_ = Fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!t.parent_.valid()) {
        return std::unexpected(
            fmt::format("cannot open folder {}: {}", parent.string(), errno_text(errno)));
    }

    // The destination is only ever replaced when it holds nothing: an
    // install must not discard what someone else put there.
    struct stat st {};
    if (::fstatat(t.parent_.get(), t.dest_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return std::unexpected(fmt::format("bundle destination {} exists and is not a folder",
                                               destination.string()));
        }
        Fd dir(::openat(t.parent_.get(), t.dest_name_.c_str(), kDirFlags));
        DIR* d = dir.valid() ? ::fdopendir(dir.get()) : nullptr;
        if (d == nullptr) {
            return std::unexpected(fmt::format("cannot open folder {}: {}", destination.string(),
                                               errno_text(errno)));
        }
        dir.release();
        bool empty = true;
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                empty = false;
                break;
            }
        }
        ::closedir(d);
        if (!empty) {
            return std::unexpected(fmt::format("bundle destination {} already exists and is not empty",
                                               destination.string()));
        }
    } else if (errno != ENOENT) {
        return std::unexpected(
            fmt::format("cannot inspect {}: {}", destination.string(), errno_text(errno)));
    }

    // A leftover of a crashed install may hold a name; take the next one.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string name = fmt::format(".tarvine-{}-{}-{}", t.dest_name_, ::getpid(),
                                       g_staging_counter.fetch_add(1));
        if (::mkdirat(t.parent_.get(), name.c_str(), 0755) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::unexpected(fmt::format("cannot create folder {}: {}",
                                               (parent / name).string(), errno_text(errno)));
        }
        t.live_ = true;
        t.name_ = std::move(name);
        t.path_ = parent / t.name_;
        t.root_ = Fd(::openat(t.parent_.get(), t.name_.c_str(), kDirFlags));
        if (!t.root_.valid()) {
            return std::unexpected(
                fmt::format("cannot open folder {}: {}", t.path_.string(), errno_text(errno)));
        }
        return t;
    }
    return std::unexpected(
        fmt::format("cannot create a staging folder next to {}", destination.string()));
}

StagingTree::~StagingTree() {
    if (live_ && parent_.valid()) {
        root_ = Fd();
        remove_tree(parent_.get(), name_);
    }
}

std::expected<Fd, std::string> StagingTree::open_parents(std::span<const std::string_view> components,
                                                         std::size_t count) {
    Fd cur(::dup(root_.get()));
    if (!cur.valid()) {
        return std::unexpected(fmt::format("cannot open staging folder: {}", errno_text(errno)));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = name_of(components[i]);
        if (::mkdirat(cur.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            return std::unexpected(fmt::format("cannot create folder {}: {}",
                                               join(components, i + 1), errno_text(errno)));
        }
        // O_NOFOLLOW with O_DIRECTORY: whatever stands there must be a real
        // folder, never a link to one.
        Fd next(::openat(cur.get(), name.c_str(), kDirFlags));
        if (!next.valid()) {
            return std::unexpected(fmt::format("cannot open folder {}: {}", join(components, i + 1),
                                               errno_text(errno)));
        }
        cur = std::move(next);
    }
    return cur;
}

std::expected<void, std::string> StagingTree::make_directory(std::span<const std::string_view> components) {
    auto dir = open_parents(components, components.size());
    if (!dir) {
        return std::unexpected(dir.error());
    }
    return {};
}

std::expected<Fd, std::string> StagingTree::create_file(std::span<const std::string_view> components) {
    if (components.empty()) {
        return std::unexpected(std::string("cannot create a file without a name"));
    }
    auto dir = open_parents(components, components.size() - 1);
    if (!dir) {
        return std::unexpected(dir.error());
    }
    const std::string name = name_of(components.back());
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Fd file(::openat(dir->get(), name.c_str(), kFlags, 0644));
    if (!file.valid() && errno == EEXIST) {
        // A later member of the same name replaces the earlier one. unlinkat
        // without AT_REMOVEDIR refuses a folder.
        if (::unlinkat(dir->get(), name.c_str(), 0) != 0) {
            return std::unexpected(fmt::format("cannot replace {}: {}",
                                               join(components, components.size()), errno_text(errno)));
        }
        file = Fd(::openat(dir->get(), name.c_str(), kFlags, 0644));
    }
    if (!file.valid()) {
        return std::unexpected(fmt::format("cannot create {}: {}", join(components, components.size()),
                                           errno_text(errno)));
    }
    return file;
}

std::expected<void, std::string> StagingTree::commit() {
    // One flush of the whole file system instead of one per member: a
    // bundle may hold hundreds of files, and each fsync waits for a journal
    // commit of its own.
    if (::syncfs(root_.get()) != 0) {
        return std::unexpected(
            fmt::format("cannot flush {}: {}", path_.string(), errno_text(errno)));
    }
    if (::renameat(parent_.get(), name_.c_str(), parent_.get(), dest_name_.c_str()) != 0) {
        const int err = errno;
        if (err == ENOTEMPTY || err == EEXIST) {
            return std::unexpected(fmt::format("bundle destination {} already exists and is not empty",
                                               destination_.string()));
        }
        return std::unexpected(fmt::format("cannot move {} to {}: {}", path_.string(),
                                           destination_.string(), errno_text(err)));
    }
    live_ = false;
    // The rename is what installs the template; make it durable. It has
    // happened either way, so a failed flush is not reported as a failure.
    ::fsync(parent_.get());
    return {};
}

bool remove_tree(int parent_fd, const std::string& name) {
    Fd cur(::openat(parent_fd, name.c_str(), kDirFlags));
    if (!cur.valid()) {
        if (errno == ENOENT) {
            return true;
        }
        return ::unlinkat(parent_fd, name.c_str(), 0) == 0;
    }
    // Names of the folders between `name` and `cur`; only `cur` is held open,
    // and ".." leads back up, so depth costs no descriptors.
    std::vector<std::string> below;
    for (;;) {
        std::optional<std::string> subdir;
        {
            Fd listing(::dup(cur.get()));
            DIR* d = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
            if (d == nullptr) {
                return false;
            }
            listing.release();
            bool failed = false;
            while (const dirent* e = ::readdir(d)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
                    continue;
                }
                if (::unlinkat(cur.get(), e->d_name, 0) == 0) {
                    continue;
                }
                if (errno == EISDIR || errno == EPERM) {
                    subdir = e->d_name;
                } else {
                    failed = true;
                }
                break;
            }
            ::closedir(d);
            if (failed) {
                return false;
            }
        }
        if (subdir) {
            Fd child(::openat(cur.get(), subdir->c_str(), kDirFlags));
            if (!child.valid()) {
                return false;
            }
            below.push_back(std::move(*subdir));
            cur = std::move(child);
            continue;
        }
        if (below.empty()) {
            cur = Fd();
            return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0;
        }
        Fd up(::openat(cur.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid()) {
            return false;
        }
        cur = std::move(up);
        if (::unlinkat(cur.get(), below.back().c_str(), AT_REMOVEDIR) != 0) {
            return false;
        }
        below.pop_back();
    }
}

}  // namespace tarvine::models::templates::detail
