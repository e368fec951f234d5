#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

#include "tarvine/fs/io_error.hpp"
#include "tarvine/storage/cache_id.hpp"

namespace tarvine::storage {

// `text` whole when it holds at most 256 bytes; otherwise cut at the last
// UTF-8 character boundary at or before byte 253 and followed by "...".
[[nodiscard]] std::string bounded_display_text(std::string_view text);

// What went wrong in a storage operation. Every variant has its exact
// message (`message()`); operating-system failures name the step that failed.
struct StorageError {
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    struct NotAbsolute {
        std::string label;
        bool operator==(const NotAbsolute&) const = default;
    };
    struct DangerousPath {
        std::string reason;
        bool operator==(const DangerousPath&) const = default;
    };
    struct UnknownOverride {
        bool operator==(const UnknownOverride&) const = default;
    };
    struct NoDiskPath {
        CacheId id;
        bool operator==(const NoDiskPath&) const = default;
    };
    struct DuplicateOverride {
        CacheId id;
        bool operator==(const DuplicateOverride&) const = default;
    };
    struct CachesOverlap {
        CacheId first;
        CacheId second;
        bool operator==(const CachesOverlap&) const = default;
    };
    struct RootIsSymlink {
        bool operator==(const RootIsSymlink&) const = default;
    };
    struct RootNotDirectory {
        bool operator==(const RootNotDirectory&) const = default;
    };
    struct SourceMissing {
        bool operator==(const SourceMissing&) const = default;
    };
    struct DestinationExists {
        bool operator==(const DestinationExists&) const = default;
    };
    struct RelocationOverlap {
        bool operator==(const RelocationOverlap&) const = default;
    };
    struct UnsupportedFileType {
        bool operator==(const UnsupportedFileType&) const = default;
    };
    struct UsageOverflow {
        bool operator==(const UsageOverflow&) const = default;
    };
    struct TempDirExhausted {
        bool operator==(const TempDirExhausted&) const = default;
    };
    // `error` holds the operating system's own text.
    struct Io {
        std::string step;
        fs::IoError error;
        bool operator==(const Io&) const = default;
    };
    struct PersistFailed {
        std::string text;
        bool operator==(const PersistFailed&) const = default;
    };
    struct PersistAndRollbackFailed {
        std::string persist_text;
        std::string rollback_text;
        bool operator==(const PersistAndRollbackFailed&) const = default;
    };
    struct TempCleanupFailed {
        std::string copy_text;
        std::string cleanup_text;
        bool operator==(const TempCleanupFailed&) const = default;
    };
    // The move itself is committed; the usage and whether it was copied are
    // what a successful relocation would have answered.
    struct OldCleanupFailed {
        std::string text;
        std::uint64_t bytes = 0;
        std::uint64_t files = 0;
        bool copied = false;
        bool operator==(const OldCleanupFailed&) const = default;
    };

    using Variant =
        std::variant<Cancelled, NotAbsolute, DangerousPath, UnknownOverride, NoDiskPath,
                     DuplicateOverride, CachesOverlap, RootIsSymlink, RootNotDirectory,
                     SourceMissing, DestinationExists, RelocationOverlap, UnsupportedFileType,
                     UsageOverflow, TempDirExhausted, Io, PersistFailed, PersistAndRollbackFailed,
                     TempCleanupFailed, OldCleanupFailed>;

    Variant value;

    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    [[nodiscard]] const T* get_if() const {
        return std::get_if<T>(&value);
    }

    [[nodiscard]] std::string message() const;

    bool operator==(const StorageError&) const = default;
};

// An `Io` error for the failed step.
[[nodiscard]] StorageError io_error(std::string_view step, fs::IoError error);
// An `Io` error for the failed step with errno `err` and its strerror text.
[[nodiscard]] StorageError io_error(std::string_view step, int err);

std::ostream& operator<<(std::ostream& os, const StorageError& e);

// Why a change of the shared layout was refused.
struct LayoutGenerationError {
    struct Stale {
        std::uint64_t expected = 0;
        std::uint64_t current = 0;
        bool operator==(const Stale&) const = default;
    };
    struct CannotAdvance {
        bool operator==(const CannotAdvance&) const = default;
    };

    std::variant<Stale, CannotAdvance> value;

    [[nodiscard]] std::string message() const;
    bool operator==(const LayoutGenerationError&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LayoutGenerationError& e);

}  // namespace tarvine::storage
