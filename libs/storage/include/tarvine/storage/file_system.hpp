#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarvine::storage {

// An entry's metadata. `device` is the file system it lives on.
struct EntryMeta {
    mode_t mode = 0;
    std::uint64_t size = 0;
    dev_t device = 0;

    [[nodiscard]] bool is_link() const;
    [[nodiscard]] bool is_dir() const;
    [[nodiscard]] bool is_regular() const;
};

// Why a directory listing failed: opening the directory or reading one of
// its entries.
struct ListError {
    enum class At : std::uint8_t { Open, Entry };
    At at = At::Open;
    int os_error = 0;
};

// Every file-system call of the storage code, failing with the errno. The
// real calls are `system_file_system()`; tests derive from
// `PosixFileSystem` to make single calls fail or answer otherwise.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Without following a final link.
    virtual std::expected<EntryMeta, int> lstat(const std::filesystem::path& p) const = 0;
    // Following links.
    virtual std::expected<EntryMeta, int> stat(const std::filesystem::path& p) const = 0;
    // Every link and "."/".." resolved; the path must exist.
    virtual std::expected<std::filesystem::path, int> canonicalize(
        const std::filesystem::path& p) const = 0;
    // One new directory; EEXIST when the name is taken.
    virtual std::expected<void, int> create_dir(const std::filesystem::path& p) const = 0;
    // The directory and its missing ancestors; an existing directory is fine.
    virtual std::expected<void, int> create_dir_all(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, int> remove_dir(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, int> remove_file(const std::filesystem::path& p) const = 0;
    // Replaces `to` as rename(2) does.
    virtual std::expected<void, int> rename(const std::filesystem::path& from,
                                            const std::filesystem::path& to) const = 0;
    // renameat2 with RENAME_NOREPLACE: EEXIST instead of replacing, EINVAL
    // where the file system cannot promise that.
    virtual std::expected<void, int> rename_noreplace(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) const = 0;
    // Calls `visit` with the name of every entry but "." and "..", in the
    // order the directory gives them. A visitor returning false stops.
    virtual std::expected<void, ListError> list_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name)>& visit) const = 0;
    virtual std::expected<std::string, int> read_link(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, int> create_symlink(const std::string& target,
                                                    const std::filesystem::path& at) const = 0;
    // Copies the regular file `from` (never through a link, never blocking
    // on a FIFO) to the new file `to` with permission bits `mode`.
    virtual std::expected<void, int> copy_file(const std::filesystem::path& from,
                                               const std::filesystem::path& to,
                                               mode_t mode) const = 0;
    // Flushes the file system that holds `p` to its device.
    virtual std::expected<void, int> sync_file_system(const std::filesystem::path& p) const = 0;
};

class PosixFileSystem : public FileSystem {
public:
    std::expected<EntryMeta, int> lstat(const std::filesystem::path& p) const override;
    std::expected<EntryMeta, int> stat(const std::filesystem::path& p) const override;
    std::expected<std::filesystem::path, int> canonicalize(
        const std::filesystem::path& p) const override;
    std::expected<void, int> create_dir(const std::filesystem::path& p) const override;
    std::expected<void, int> create_dir_all(const std::filesystem::path& p) const override;
    std::expected<void, int> remove_dir(const std::filesystem::path& p) const override;
    std::expected<void, int> remove_file(const std::filesystem::path& p) const override;
    std::expected<void, int> rename(const std::filesystem::path& from,
                                    const std::filesystem::path& to) const override;
    std::expected<void, int> rename_noreplace(const std::filesystem::path& from,
                                              const std::filesystem::path& to) const override;
    std::expected<void, ListError> list_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name)>& visit) const override;
    std::expected<std::string, int> read_link(const std::filesystem::path& p) const override;
    std::expected<void, int> create_symlink(const std::string& target,
                                            const std::filesystem::path& at) const override;
    std::expected<void, int> copy_file(const std::filesystem::path& from,
                                       const std::filesystem::path& to,
                                       mode_t mode) const override;
    std::expected<void, int> sync_file_system(const std::filesystem::path& p) const override;
};

const FileSystem& system_file_system();

}  // namespace tarvine::storage
