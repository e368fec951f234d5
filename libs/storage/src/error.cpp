#include "tarvine/storage/error.hpp"

#include <utility>
#include <ostream>

#include <fmt/format.h>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::storage {

namespace {

constexpr std::size_t kDisplayLimit = 256;
constexpr std::string_view kEllipsis = "...";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string bounded_display_text(std::string_view text) {
    if (text.size() <= kDisplayLimit) return std::string(text);
    std::size_t cut = kDisplayLimit - kEllipsis.size();
    // A character starting at `cut` ends the kept part there; one that began
    // earlier and runs past it is dropped whole.
    while (cut > 0 && is_continuation(text[cut])) --cut;
    std::string out(text.substr(0, cut));
    out += kEllipsis;
    return out;
}

StorageError io_error(std::string_view step, fs::IoError error) {
    return {StorageError::Io{std::string(step), std::move(error)}};
}

StorageError io_error(std::string_view step, int err) {
    return io_error(step, fs::IoError::from_errno(err));
}

std::string StorageError::message() const {
    using E = StorageError;
    return std::visit(
        overloaded{
            [](const E::Cancelled&) -> std::string { return "storage operation cancelled"; },
            [](const E::NotAbsolute& e) { return fmt::format("{} must be absolute", e.label); },
            [](const E::DangerousPath& e) {
                return fmt::format("dangerous storage path: {}", e.reason);
            },
            [](const E::UnknownOverride&) -> std::string { return "unknown cache override"; },
            [](const E::NoDiskPath& e) {
                return fmt::format("cache {} has no disk path", e.id.text());
            },
            [](const E::DuplicateOverride& e) {
                return fmt::format("duplicate override for cache {}", e.id.text());
            },
            [](const E::CachesOverlap& e) {
                return fmt::format("cache paths for {} and {} must not overlap", e.first.text(),
                                   e.second.text());
            },
            [](const E::RootIsSymlink&) -> std::string {
                return "operation root must not be a symbolic link";
            },
            [](const E::RootNotDirectory&) -> std::string {
                return "operation root must be a directory";
            },
            [](const E::SourceMissing&) -> std::string {
                return "relocation source does not exist";
            },
            [](const E::DestinationExists&) -> std::string {
                return "relocation destination already exists";
            },
            [](const E::RelocationOverlap&) -> std::string {
                return "relocation source and destination must not overlap";
            },
            [](const E::UnsupportedFileType&) -> std::string {
                return "copy fallback encountered an unsupported file type";
            },
            [](const E::UsageOverflow&) -> std::string {
                return "storage usage accounting overflowed";
            },
            [](const E::TempDirExhausted&) -> std::string {
                return "could not allocate a temporary relocation directory";
            },
            [](const E::Io& e) {
                return fmt::format("{} failed: {}", e.step, bounded_display_text(e.error.message));
            },
            [](const E::PersistFailed& e) {
                return fmt::format("persisting relocated cache failed: {}", e.text);
            },
            [](const E::PersistAndRollbackFailed& e) {
                return fmt::format("persisting relocated cache failed: {}; rollback failed: {}",
                                   e.persist_text, e.rollback_text);
            },
            [](const E::TempCleanupFailed& e) {
                return fmt::format("{}; temporary relocation cleanup failed: {}", e.copy_text,
                                   e.cleanup_text);
            },
            [](const E::OldCleanupFailed& e) {
                return fmt::format("relocation committed, but old cache cleanup failed: {}",
                                   e.text);
            },
        },
        value);
}

std::ostream& operator<<(std::ostream& os, const StorageError& e) { return os << e.message(); }

std::string LayoutGenerationError::message() const {
    return std::visit(overloaded{
                          [](const Stale& s) {
                              return fmt::format(
                                  "stale storage layout generation: expected {}, current {}",
                                  s.expected, s.current);
                          },
                          [](const CannotAdvance&) -> std::string {
                              return "storage layout generation cannot advance";
                          },
                      },
                      value);
}

std::ostream& operator<<(std::ostream& os, const LayoutGenerationError& e) {
    return os << e.message();
}

}  // namespace tarvine::storage
