#include "tarvine/render/transactional_file.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tarvine/fs/utf8.hpp"

namespace tarvine::render::transactional_file {

namespace {

__extension__ using u128 = unsigned __int128;
__extension__ using i128 = __int128;

using fs::IoError;
using fs::IoErrorKind;

constexpr int kAttempts = 64;
constexpr std::size_t kMaxExtensionUnits = 64;

spdlog::logger& logger() {
    static const std::shared_ptr<spdlog::logger> log = [] {
        const std::string name = "tarvine_render::transactional_file";
        if (auto existing = spdlog::get(name)) return existing;
        const auto& sinks = spdlog::default_logger()->sinks();
        auto created = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        spdlog::initialize_logger(created);
        return created;
    }();
    return *log;
}

std::unexpected<IoError> refuse(IoErrorKind kind, std::string text) {
    return std::unexpected(IoError{kind, std::move(text)});
}

bool single_normal_component(const std::filesystem::path& name) {
    if (name.empty() || name.has_root_path()) return false;
    std::size_t parts = 0;
    for (const auto& part : name) {
        if (part.empty() || part == "." || part == "..") return false;
        ++parts;
    }
    return parts == 1;
}

// The length of `text` in UTF-16 code units; a byte that is not part of
// well-formed UTF-8 counts as one.
std::size_t utf16_units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto step = fs::utf8::decode(text, at);
        units += step.ok && step.scalar >= 0x10000 ? 2 : 1;
        at += step.length;
    }
    return units;
}

std::expected<std::optional<fs::EntryStat>, IoError> stat_if_present(const fs::FileSystem& fs,
                                                                     const std::filesystem::path& p) {
    auto st = fs.lstat(p);
    if (st) return std::optional<fs::EntryStat>(*st);
    if (st.error().kind == IoErrorKind::NotFound) return std::optional<fs::EntryStat>();
    return std::unexpected(st.error());
}

std::expected<std::optional<fs::EntryStat>, IoError> check_destination(const fs::FileSystem& fs,
                                                                       const std::filesystem::path& p) {
    auto st = stat_if_present(fs, p);
    if (!st) return st;
    if (*st && !(*st)->is_regular()) {
        return refuse(IoErrorKind::InvalidInput, "export destination exists but is not a regular file");
    }
    return st;
}

std::atomic<std::uint64_t> g_counter{0};

std::string hex128(u128 v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    const auto low = static_cast<std::uint64_t>(v);
    return fmt::format("{:016x}{:016x}", high, low);
}

}  // namespace

ExportStaging::ExportStaging(const fs::FileSystem& fs, std::filesystem::path destination,
                             std::filesystem::path parent, std::filesystem::path directory,
                             std::filesystem::path file)
    : fs_(&fs),
      destination_(std::move(destination)),
      parent_(std::move(parent)),
      directory_(std::move(directory)),
      file_(std::move(file)) {}

ExportStaging::ExportStaging(ExportStaging&& other) noexcept
    : fs_(other.fs_),
      destination_(std::move(other.destination_)),
      parent_(std::move(other.parent_)),
      directory_(std::move(other.directory_)),
      file_(std::move(other.file_)),
      armed_(other.armed_) {
    other.armed_ = false;
}

ExportStaging::~ExportStaging() { cleanup(); }

void ExportStaging::cleanup() {
    if (!armed_) return;
    auto removed = fs_->remove_tree(directory_);
    if (removed || removed.error().kind == IoErrorKind::NotFound) {
        armed_ = false;
        return;
    }
    logger().warn("export staging cleanup failed error_kind={} error={:?} directory={:?}",
                  fs::io_error_kind_name(removed.error().kind), removed.error().message,
                  fs::display_path(directory_));
}

std::expected<ExportStaging, IoError> stage_export(const std::filesystem::path& destination,
                                                   const fs::FileSystem& fs) {
    const std::filesystem::path name = destination.filename();
    if (name.empty()) return refuse(IoErrorKind::InvalidInput, "export destination has no file name");
    if (!single_normal_component(name)) {
        return refuse(IoErrorKind::InvalidInput, "export destination file name is not a single path component");
    }
    std::filesystem::path absolute = destination;
    if (absolute.is_relative()) {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (ec) return std::unexpected(IoError::from_errno(ec.value()));
        absolute = cwd / destination;
    }
    if (auto st = check_destination(fs, absolute); !st) return std::unexpected(st.error());
    const std::filesystem::path parent = absolute.parent_path();
    if (parent.empty()) return refuse(IoErrorKind::InvalidInput, "export destination has no parent directory");

    std::string staged_name = "export";
    if (const std::string ext = name.extension().string(); ext.size() > 1) {
        const std::string_view bare = std::string_view(ext).substr(1);
        if (utf16_units(bare) > kMaxExtensionUnits) {
            return refuse(IoErrorKind::InvalidInput, "export destination extension is too long");
        }
        staged_name += ".";
        staged_name += bare;
    }
    if (!single_normal_component(staged_name)) {
        return refuse(IoErrorKind::InvalidInput, "export destination extension is not a safe path component");
    }

    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    const u128 magnitude = ns < 0 ? static_cast<u128>(-static_cast<i128>(ns)) : static_cast<u128>(ns);
    const std::string clock = hex128(magnitude);

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::uint64_t n = g_counter.fetch_add(1);
        const std::string dir_name = fmt::format(".tarvine-export-{:08x}-{}-{:016x}",
                                                 static_cast<std::uint32_t>(::getpid()), clock, n);
        const std::filesystem::path directory = parent / dir_name;
        if (auto made = fs.create_dir(directory, 0700); !made) {
            if (made.error().kind == IoErrorKind::AlreadyExists) continue;
            return std::unexpected(made.error());
        }
        ExportStaging staging(fs, absolute, parent, directory, directory / staged_name);
        auto file = fs.create_exclusive(staging.file());
        if (file) return staging;
        if (file.error().kind != IoErrorKind::AlreadyExists) return std::unexpected(file.error());
    }
    return refuse(IoErrorKind::AlreadyExists, "could not allocate a unique export staging directory");
}

std::expected<void, IoError> commit_export(ExportStaging staging) {
    const fs::FileSystem& fs = *staging.fs_;
    auto existing = check_destination(fs, staging.destination_);
    if (!existing) return std::unexpected(existing.error());

    auto staged = fs.lstat(staging.file_);
    if (!staged) return std::unexpected(staged.error());
    if (!staged->is_regular()) {
        return refuse(IoErrorKind::InvalidInput, "export staging path is not a regular file after encoding");
    }
    {
        auto fd = fs.open_read(staging.file_);
        if (!fd) return std::unexpected(fd.error());
        auto opened = fs.fstat(fd->get());
        if (!opened) return std::unexpected(opened.error());
        if (!opened->is_regular()) {
            return refuse(IoErrorKind::InvalidInput, "opened export staging artifact is not a regular file");
        }
        // The export replaces the file's content, not who may read it.
        if (*existing) {
            if (auto kept = fs.set_permissions(fd->get(), (*existing)->permissions()); !kept) {
                return std::unexpected(kept.error());
            }
        }
        if (auto synced = fs.sync(fd->get()); !synced) return std::unexpected(synced.error());
    }
    if (auto moved = fs.rename(staging.file_, staging.destination_); !moved) {
        (void)fs.remove_file(staging.file_);
        return std::unexpected(moved.error());
    }
    if (auto synced = fs.sync_dir(staging.parent_); !synced) {
        logger().warn("export committed but its directory could not be synced error_kind={} error={:?}",
                      fs::io_error_kind_name(synced.error().kind), synced.error().message);
    }
    auto removed = fs.remove_tree(staging.directory_);
    if (removed || removed.error().kind == IoErrorKind::NotFound) {
        staging.armed_ = false;
    } else {
        logger().warn("export committed but its staging directory could not be removed error_kind={} error={:?}",
                      fs::io_error_kind_name(removed.error().kind), removed.error().message);
    }
    return {};
}

}  // namespace tarvine::render::transactional_file
