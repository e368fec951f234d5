#pragma once

// Hands checked paths and web addresses to the desktop: the file manager
// shows an item selected in its folder, the default application opens an
// address or a file. Every target is checked strictly first (absolute
// existing paths, http and https addresses, no control characters, a length
// limit); bad input gets its own message and starts nothing. Stateless and
// callable from any thread.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvine::desktop::opener {

// An address that passed the checks, as written apart from the trimming.
struct Url {
    std::string text;
    bool operator==(const Url&) const = default;
};
// An absolute path that existed when it was checked.
struct Path {
    std::filesystem::path path;
    bool operator==(const Path&) const = default;
};
using ExternalTarget = std::variant<Url, Path>;

// Characters (Unicode scalar values) a target may have after trimming.
inline constexpr std::size_t kMaxTargetChars = 8192;
// The desktop's opener: the default application for an address or a file.
inline constexpr std::string_view kOpenerProgram = "xdg-open";

// The two ways out to the desktop, replaceable so that tests can record them.
struct Ports {
    // Starts `program` with `arguments` and returns without waiting:
    // "could not launch the system opener: {error}" when it cannot start.
    std::function<std::expected<void, std::string>(const std::string& program,
                                                    const std::vector<std::string>& arguments)>
        launch;
    // Asks the file manager to show the item of a file:// URI selected in
    // its folder; false when the bus, the service or the call fails.
    std::function<bool(const std::string& uri)> show_items;
};

// The session bus's org.freedesktop.FileManager1 (2-second call time-out)
// and `launch` below.
[[nodiscard]] const Ports& system_ports();

// "external path must be absolute", "external path does not exist" (a
// dangling link does not exist).
[[nodiscard]] std::expected<void, std::string> validate_path(const std::filesystem::path& path);

// The file manager with the item (a file or a folder) selected in its
// parent's window; when the file manager cannot be asked, the parent folder
// opened with the desktop's opener (the item then not selected).
[[nodiscard]] std::expected<void, std::string> reveal_path(const std::filesystem::path& path,
                                                           const Ports& ports = system_ports());

// A text the user, the update check or the assistant gave: trimmed of
// Unicode white space, then checked for emptiness, length, control
// characters (bytes that are not UTF-8 count as such), and taken as an
// address when it holds "://", as a path otherwise.
[[nodiscard]] std::expected<ExternalTarget, std::string> parse_external_target(std::string_view text);

// The desktop's opener with the address or the path (checked again: it may
// have gone since it was parsed) as its only argument.
[[nodiscard]] std::expected<void, std::string> open_external(const ExternalTarget& target,
                                                             const Ports& ports = system_ports());

// Starts the program detached: no shell, the arguments passed as they are,
// the standard streams inherited, no child left to reap.
[[nodiscard]] std::expected<void, std::string> launch(const std::string& program,
                                                      const std::vector<std::string>& arguments);

}  // namespace tarvine::desktop::opener
