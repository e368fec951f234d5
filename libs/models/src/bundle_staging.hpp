#pragma once

// The folder a bundle is unpacked into before it is moved into place. Every
// folder and file in it is created here, relative to descriptors this code
// opened itself, exclusively and without following links, so nothing a
// bundle says can reach outside it.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tarvine::models::templates::detail {

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

[[nodiscard]] std::string errno_text(int err);

class StagingTree {
public:
    // Creates the destination's missing parents, checks that the destination
    // is absent or an empty folder, and makes a fresh hidden sibling of it.
    // `destination` must be absolute and normalised, with a final name.
    [[nodiscard]] static std::expected<StagingTree, std::string> create(
        const std::filesystem::path& destination);

    StagingTree(StagingTree&&) noexcept = default;
    StagingTree& operator=(StagingTree&&) = delete;
    ~StagingTree();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Creates the folder named by `components` and any missing folder above it.
    [[nodiscard]] std::expected<void, std::string> make_directory(
        std::span<const std::string_view> components);

    // Creates (replacing a file of that name) the file named by
    // `components`, with its missing folders; gives it open for writing.
    [[nodiscard]] std::expected<Fd, std::string> create_file(
        std::span<const std::string_view> components);

    // Flushes the tree and renames it to the destination. After success the
    // tree is no longer removed on destruction.
    [[nodiscard]] std::expected<void, std::string> commit();

private:
    StagingTree() = default;

    [[nodiscard]] std::expected<Fd, std::string> open_parents(
        std::span<const std::string_view> components, std::size_t count);

    Fd parent_;
    Fd root_;
    std::string name_;
    std::string dest_name_;
    std::filesystem::path path_;
    std::filesystem::path destination_;
    bool live_ = false;
};

// Removes the folder `name` under the folder `parent_fd` with everything in
// it, never following a link, holding a bounded number of descriptors however
// deep the tree is. True when it is gone.
bool remove_tree(int parent_fd, const std::string& name);

}  // namespace tarvine::models::templates::detail
