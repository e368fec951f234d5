#pragma once

// What the worker's session and media operations answer a waiting
// requester: plain records, so that a producer needs nothing of the engine.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvine/core/time.hpp"

namespace tarvine::desktop::preview_worker {

// The user's media for one replaceable slot of a template, in slot order;
// handed to the engine as it is.
struct TemplatePick {
    std::optional<core::RationalTime> source_start;  // none: the media's start
    std::filesystem::path path;
    bool operator==(const TemplatePick&) const = default;
};

// A session that now holds a project read from, or saved to, a file.
struct OpenedProject {
    std::filesystem::path path;  // the file the engine is bound to
    std::string name;
    std::uint64_t missing_media = 0;  // items whose file cannot be examined
    bool operator==(const OpenedProject&) const = default;
};

// A session operation that failed. `uncertain`: the engine already holds
// the new project, but its file binding is missing or unconfirmed; false
// when the previous session is untouched.
struct SessionFailure {
    std::string log;
    std::string message;
    bool uncertain = false;
    bool operator==(const SessionFailure&) const = default;
};

// A fresh untitled session.
struct NewSession {
    std::string name;
    std::optional<std::filesystem::path> path;
    std::uint64_t missing_media = 0;
    bool unbound = true;
    bool operator==(const NewSession&) const = default;
};

// One media item as the pool stores it after an import or a relink.
struct PooledMedia {
    std::filesystem::path path;
    std::uint64_t media_id = 0;
    bool operator==(const PooledMedia&) const = default;
};

using SessionOutcome = std::expected<OpenedProject, SessionFailure>;
using NewSessionOutcome = std::expected<NewSession, SessionFailure>;
using SaveOutcome = std::expected<std::filesystem::path, std::string>;
using MediaOutcome = std::expected<PooledMedia, std::string>;
using FolderRelinkOutcome = std::expected<std::vector<PooledMedia>, std::string>;

}  // namespace tarvine::desktop::preview_worker
