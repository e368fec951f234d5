#include "tarvine/fs/staging_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace tarvine::fs {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kAttempts = 64;

std::atomic<unsigned> g_staging_counter{0};

std::string join(std::span<const std::string_view> components, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out.push_back('/');
        out.append(components[i]);
    }
    return out;
}

// "{what}: {strerror}" with the errno's kind.
std::unexpected<IoError> failure(std::string what, int err = errno) {
    return std::unexpected(IoError::with_context(what, IoError::from_errno(err)));
}

std::expected<bool, IoError> is_empty_dir(int fd, const std::filesystem::path& shown) {
    UniqueFd listing(::dup(fd));
    DIR* d = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (d == nullptr) return failure(fmt::format("cannot open folder {}", shown.string()));
    listing.release();
    bool empty = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

}  // namespace

std::expected<StagingDir, IoError> StagingDir::create(const std::filesystem::path& destination,
                                                      std::string_view label) {
    const std::filesystem::path parent = destination.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return failure(fmt::format("cannot create folder {}", parent.string()), ec.value());

    StagingDir t;
    t.destination_ = destination;
    t.dest_name_ = destination.filename().string();
    t.label_ = std::string(label);
    t.parent_ = UniqueFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!t.parent_.valid()) return failure(fmt::format("cannot open folder {}", parent.string()));

    // The destination is only ever replaced when it holds nothing: what
    // someone else put there must not be discarded.
    struct stat st {};
    if (::fstatat(t.parent_.get(), t.dest_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return std::unexpected(IoError{IoErrorKind::AlreadyExists,
                                           fmt::format("{} {} exists and is not a folder", label, destination.string())});
        }
        UniqueFd dir(::openat(t.parent_.get(), t.dest_name_.c_str(), kDirFlags));
        if (!dir.valid()) return failure(fmt::format("cannot open folder {}", destination.string()));
        auto empty = is_empty_dir(dir.get(), destination);
        if (!empty) return std::unexpected(empty.error());
        if (!*empty) {
            return std::unexpected(IoError{IoErrorKind::AlreadyExists,
                                           fmt::format("{} {} already exists and is not empty", label,
                                                       destination.string())});
        }
    } else if (errno != ENOENT) {
        return failure(fmt::format("cannot inspect {}", destination.string()));
    }

    // A leftover of a crashed run may hold a name; take the next one.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name =
            fmt::format(".tarvine-{}-{}-{}", t.dest_name_, ::getpid(), g_staging_counter.fetch_add(1));
        if (::mkdirat(t.parent_.get(), name.c_str(), 0755) != 0) {
            if (errno == EEXIST) continue;
            return failure(fmt::format("cannot create folder {}", (parent / name).string()));
        }
        t.live_ = true;
        t.name_ = std::move(name);
        t.path_ = parent / t.name_;
        t.root_ = UniqueFd(::openat(t.parent_.get(), t.name_.c_str(), kDirFlags));
        if (!t.root_.valid()) return failure(fmt::format("cannot open folder {}", t.path_.string()));
        return t;
    }
    return std::unexpected(IoError{IoErrorKind::AlreadyExists,
                                   fmt::format("cannot create a staging folder next to {}", destination.string())});
}

StagingDir::~StagingDir() {
    if (live_ && parent_.valid()) {
        root_.reset();
        (void)remove_tree_at(parent_.get(), name_);
    }
}

std::expected<UniqueFd, IoError> StagingDir::open_parents(std::span<const std::string_view> components,
                                                          std::size_t count) {
    UniqueFd cur(::dup(root_.get()));
    if (!cur.valid()) return failure("cannot open staging folder");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name(components[i]);
        if (::mkdirat(cur.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            return failure(fmt::format("cannot create folder {}", join(components, i + 1)));
        }
        // O_NOFOLLOW with O_DIRECTORY: whatever stands there must be a real
        // folder, never a link to one.
        UniqueFd next(::openat(cur.get(), name.c_str(), kDirFlags));
        if (!next.valid()) return failure(fmt::format("cannot open folder {}", join(components, i + 1)));
        cur = std::move(next);
    }
    return cur;
}

std::expected<void, IoError> StagingDir::make_directory(std::span<const std::string_view> components) {
    auto dir = open_parents(components, components.size());
    if (!dir) return std::unexpected(dir.error());
    return {};
}

std::expected<UniqueFd, IoError> StagingDir::create_file(std::span<const std::string_view> components) {
    if (components.empty()) {
        return std::unexpected(IoError{IoErrorKind::InvalidInput, "cannot create a file without a name"});
    }
    auto dir = open_parents(components, components.size() - 1);
    if (!dir) return std::unexpected(dir.error());
    const std::string name(components.back());
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd file(::openat(dir->get(), name.c_str(), kFlags, 0644));
    if (!file.valid() && errno == EEXIST) {
        // unlinkat without AT_REMOVEDIR refuses a folder.
        if (::unlinkat(dir->get(), name.c_str(), 0) != 0) {
            return failure(fmt::format("cannot replace {}", join(components, components.size())));
        }
        file = UniqueFd(::openat(dir->get(), name.c_str(), kFlags, 0644));
    }
    if (!file.valid()) return failure(fmt::format("cannot create {}", join(components, components.size())));
    return file;
}

std::expected<void, IoError> StagingDir::publish() {
    if (::syncfs(root_.get()) != 0) return failure(fmt::format("cannot flush {}", path_.string()));
    if (::renameat(parent_.get(), name_.c_str(), parent_.get(), dest_name_.c_str()) != 0) {
        const int err = errno;
        if (err == ENOTEMPTY || err == EEXIST) {
            return std::unexpected(IoError{IoErrorKind::AlreadyExists,
                                           fmt::format("{} {} already exists and is not empty", label_,
                                                       destination_.string())});
        }
        return failure(fmt::format("cannot move {} to {}", path_.string(), destination_.string()), err);
    }
    live_ = false;
    // The rename is what publishes the folder; make it durable. It has
    // happened either way, so a failed flush is not reported as a failure.
    ::fsync(parent_.get());
    return {};
}

}  // namespace tarvine::fs
