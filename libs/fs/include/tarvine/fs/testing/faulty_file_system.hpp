#pragma once

// For tests only: the real file system with single calls made to fail, to
// drive the rollback and fall-back branches of whatever is built on it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tarvine/fs/file_system.hpp"

namespace tarvine::fs::testing {

// `fail_when` is asked before every call with the call's name (the method's:
// "lstat", "rename", "create_exclusive", ...) and its first path ("" for
// calls on descriptors); an errno makes the call fail with it. `after` runs
// after each successful call, for changing the disk in the middle of an
// operation.
class FaultyFileSystem : public PosixFileSystem {
public:
    using Path = std::filesystem::path;

    std::function<std::optional<int>(std::string_view op, const Path& p)> fail_when;
    std::function<void(std::string_view op, const Path& p)> after;

    std::expected<EntryStat, IoError> lstat(const Path& p) const override {
        return run("lstat", p, [&] { return PosixFileSystem::lstat(p); });
    }
    std::expected<EntryStat, IoError> fstat(int fd) const override {
        return run("fstat", {}, [&] { return PosixFileSystem::fstat(fd); });
    }
    std::expected<EntryStat, IoError> stat(const Path& p) const override {
        return run("stat", p, [&] { return PosixFileSystem::stat(p); });
    }
    std::expected<Path, IoError> canonicalize(const Path& p) const override {
        return run("canonicalize", p, [&] { return PosixFileSystem::canonicalize(p); });
    }
    std::expected<void, IoError> create_dir(const Path& p, std::uint32_t mode) const override {
        return run("create_dir", p, [&] { return PosixFileSystem::create_dir(p, mode); });
    }
    std::expected<void, IoError> create_dir_all(const Path& p) const override {
        return run("create_dir_all", p, [&] { return PosixFileSystem::create_dir_all(p); });
    }
    std::expected<void, IoError> remove_dir(const Path& p) const override {
        return run("remove_dir", p, [&] { return PosixFileSystem::remove_dir(p); });
    }
    std::expected<void, IoError> remove_file(const Path& p) const override {
        return run("remove_file", p, [&] { return PosixFileSystem::remove_file(p); });
    }
    std::expected<void, IoError> rename(const Path& from, const Path& to) const override {
        return run("rename", from, [&] { return PosixFileSystem::rename(from, to); });
    }
    std::expected<void, IoError> rename_noreplace(const Path& from, const Path& to) const override {
        return run("rename_noreplace", from, [&] { return PosixFileSystem::rename_noreplace(from, to); });
    }
    std::expected<UniqueFd, IoError> create_exclusive(const Path& p) const override {
        return run("create_exclusive", p, [&] { return PosixFileSystem::create_exclusive(p); });
    }
    std::expected<UniqueFd, IoError> open_read(const Path& p) const override {
        return run("open_read", p, [&] { return PosixFileSystem::open_read(p); });
    }
    std::expected<std::size_t, IoError> read(int fd, std::span<std::byte> buf) const override {
        return run("read", {}, [&] { return PosixFileSystem::read(fd, buf); });
    }
    std::expected<std::size_t, IoError> write(int fd, std::span<const std::byte> buf) const override {
        return run("write", {}, [&] { return PosixFileSystem::write(fd, buf); });
    }
    std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) const override {
        return run("set_permissions", {}, [&] { return PosixFileSystem::set_permissions(fd, permissions); });
    }
    std::expected<void, IoError> touch_modified(const Path& p) const override {
        return run("touch_modified", p, [&] { return PosixFileSystem::touch_modified(p); });
    }
    std::expected<void, IoError> sync(int fd) const override {
        return run("sync", {}, [&] { return PosixFileSystem::sync(fd); });
    }
    std::expected<void, IoError> sync_dir(const Path& dir) const override {
        return run("sync_dir", dir, [&] { return PosixFileSystem::sync_dir(dir); });
    }
    std::expected<void, IoError> sync_file_system(const Path& p) const override {
        return run("sync_file_system", p, [&] { return PosixFileSystem::sync_file_system(p); });
    }
    std::expected<std::string, IoError> read_link(const Path& p) const override {
        return run("read_link", p, [&] { return PosixFileSystem::read_link(p); });
    }
    std::expected<void, IoError> create_symlink(const std::string& target, const Path& at) const override {
        return run("create_symlink", at, [&] { return PosixFileSystem::create_symlink(target, at); });
    }
    std::expected<void, IoError> read_dir(
        const Path& dir, const std::function<bool(std::string_view name, EntryType type)>& visit) const override {
        return run("read_dir", dir, [&] { return PosixFileSystem::read_dir(dir, visit); });
    }
    std::expected<void, IoError> remove_tree(const Path& dir) const override {
        return run("remove_tree", dir, [&] { return PosixFileSystem::remove_tree(dir); });
    }

private:
    template <class Call>
    auto run(std::string_view op, const Path& p, const Call& call) const -> decltype(call()) {
        if (fail_when) {
            if (auto err = fail_when(op, p)) return std::unexpected(IoError::from_errno(*err));
        }
        auto result = call();
        if (result && after) after(op, p);
        return result;
    }
};

}  // namespace tarvine::fs::testing
