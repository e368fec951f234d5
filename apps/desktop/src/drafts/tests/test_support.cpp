#include "test_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "drafts/log.hpp"

namespace tarvine::desktop::drafts::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvine-drafts-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("write_file failed: " + p.string());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> list_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<IoError> FaultyFileSystem::check(std::string_view op, const std::filesystem::path& p) const {
    if (!fail_when) return std::nullopt;
    if (auto err = fail_when(op, p)) return IoError::from_errno(*err);
    return std::nullopt;
}

void FaultyFileSystem::done(std::string_view op, const std::filesystem::path& p) const {
    if (after) after(op, p);
}

#define TARVINE_FAULTY(op, p, call)                                \
    if (auto injected = check(op, p)) return std::unexpected(*injected); \
    auto result = call;                                            \
    if (result) done(op, p);                                       \
    return result

std::expected<EntryStat, IoError> FaultyFileSystem::lstat(const std::filesystem::path& p) const {
    TARVINE_FAULTY("lstat", p, PosixFileSystem::lstat(p));
}
std::expected<EntryStat, IoError> FaultyFileSystem::fstat(int fd) const {
    TARVINE_FAULTY("fstat", "", PosixFileSystem::fstat(fd));
}
std::expected<std::filesystem::path, IoError> FaultyFileSystem::canonicalize(const std::filesystem::path& p) const {
    TARVINE_FAULTY("canonicalize", p, PosixFileSystem::canonicalize(p));
}
std::expected<void, IoError> FaultyFileSystem::create_dir(const std::filesystem::path& p, std::uint32_t mode) const {
    TARVINE_FAULTY("create_dir", p, PosixFileSystem::create_dir(p, mode));
}
std::expected<void, IoError> FaultyFileSystem::create_dir_all(const std::filesystem::path& p) const {
    TARVINE_FAULTY("create_dir_all", p, PosixFileSystem::create_dir_all(p));
}
std::expected<void, IoError> FaultyFileSystem::remove_dir(const std::filesystem::path& p) const {
    TARVINE_FAULTY("remove_dir", p, PosixFileSystem::remove_dir(p));
}
std::expected<void, IoError> FaultyFileSystem::remove_file(const std::filesystem::path& p) const {
    TARVINE_FAULTY("remove_file", p, PosixFileSystem::remove_file(p));
}
std::expected<void, IoError> FaultyFileSystem::rename(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) const {
    TARVINE_FAULTY("rename", from, PosixFileSystem::rename(from, to));
}
std::expected<void, IoError> FaultyFileSystem::rename_noreplace(const std::filesystem::path& from,
                                                                const std::filesystem::path& to) const {
    TARVINE_FAULTY("rename_noreplace", from, PosixFileSystem::rename_noreplace(from, to));
}
std::expected<UniqueFd, IoError> FaultyFileSystem::create_exclusive(const std::filesystem::path& p) const {
    TARVINE_FAULTY("create_exclusive", p, PosixFileSystem::create_exclusive(p));
}
std::expected<UniqueFd, IoError> FaultyFileSystem::open_read(const std::filesystem::path& p) const {
    TARVINE_FAULTY("open_read", p, PosixFileSystem::open_read(p));
}
std::expected<std::size_t, IoError> FaultyFileSystem::read(int fd, std::span<std::byte> buf) const {
    TARVINE_FAULTY("read", "", PosixFileSystem::read(fd, buf));
}
std::expected<std::size_t, IoError> FaultyFileSystem::write(int fd, std::span<const std::byte> buf) const {
    TARVINE_FAULTY("write", "", PosixFileSystem::write(fd, buf));
}
std::expected<void, IoError> FaultyFileSystem::sync(int fd) const {
    TARVINE_FAULTY("sync", "", PosixFileSystem::sync(fd));
}
std::expected<void, IoError> FaultyFileSystem::sync_dir(const std::filesystem::path& dir) const {
    TARVINE_FAULTY("sync_dir", dir, PosixFileSystem::sync_dir(dir));
}
std::expected<void, IoError> FaultyFileSystem::read_dir(
    const std::filesystem::path& dir,
    const std::function<bool(std::string_view name, EntryType type)>& visit) const {
    TARVINE_FAULTY("read_dir", dir, PosixFileSystem::read_dir(dir, visit));
}
std::expected<void, IoError> FaultyFileSystem::remove_tree(const std::filesystem::path& dir) const {
    TARVINE_FAULTY("remove_tree", dir, PosixFileSystem::remove_tree(dir));
}

#undef TARVINE_FAULTY

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.emplace_back(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};

namespace {

constexpr std::string_view kTargets[] = {kApiTarget, kFsOpsTarget, kMetaTarget};

}  // namespace

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    for (auto target : kTargets) module_logger(target)->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    for (auto target : kTargets) {
        auto& sinks = module_logger(target)->sinks();
        std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink_));
    }
}

std::vector<std::string> LogCapture::lines() const {
    return sink_->snapshot();
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& line : lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace tarvine::desktop::drafts::testing
