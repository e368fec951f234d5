#include "drafts/identity.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include <fmt/format.h>

#include "drafts/known_folders.hpp"
#include "drafts/paths.hpp"

namespace tarvine::desktop::drafts {

namespace {

__extension__ typedef unsigned __int128 u128;

std::atomic<std::uint64_t> g_token_sequence{0};

bool is_hex_part(std::string_view part, std::size_t max_len) {
    if (part.empty() || part.size() > max_len) return false;
    if (part.size() > 1 && part.front() == '0') return false;
    for (char c : part) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

template <class U>
void append_hex(std::string& out, U value) {
    char buf[32];
    std::size_t n = 0;
    do {
        buf[n++] = "0123456789abcdef"[static_cast<unsigned>(value & 0xF)];
        value >>= 4;
    } while (value != 0);
    while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

bool is_draft_id(std::string_view text) {
    if (text.size() < 3 || text.size() > 49) return false;
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view time = text.substr(0, dash);
    const std::string_view seq = text.substr(dash + 1);
    if (seq.find('-') != std::string_view::npos) return false;
    return is_hex_part(time, 32) && is_hex_part(seq, 16);
}

std::string next_token() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    u128 millis = 0;
    if (now.tv_sec >= 0) {
        millis = static_cast<u128>(now.tv_sec) * 1000u + static_cast<u128>(now.tv_nsec) / 1'000'000u;
    }
    const std::uint64_t seq = g_token_sequence.fetch_add(1, std::memory_order_seq_cst);
    std::string out;
    out.reserve(32);
    append_hex(out, millis);
    out.push_back('-');
    append_hex(out, seq);
    return out;
}

std::string process_id_hex() {
    std::string out;
    append_hex(out, static_cast<std::uint64_t>(getpid()));
    return out;
}

std::string unique_name(std::string_view prefix, std::string_view suffix) {
    std::string name(prefix);
    name += process_id_hex();
    name.push_back('-');
    name += next_token();
    name += suffix;
    return name;
}

IoError invalid_input(const std::filesystem::path& path, std::string_view reason) {
    return IoError{IoErrorKind::InvalidInput,
                   fmt::format("invalid draft project path '{}': {}", display_path(path), reason)};
}

std::expected<std::string, IoError> parse_project_path(const std::filesystem::path& root,
                                                       const std::filesystem::path& project_path) {
    const auto name = file_name(project_path);
    if (!name || *name != kProjectFileName) {
        return std::unexpected(invalid_input(project_path, "filename must be exactly project.tarvine"));
    }
    const auto dir = parent(project_path);
    if (!dir) {
        return std::unexpected(invalid_input(project_path, "project path has no draft directory"));
    }
    const auto id = file_name(*dir);
    if (!id) {
        return std::unexpected(invalid_input(project_path, "project path has no draft id"));
    }
    if (!is_valid_utf8(*id)) {
        return std::unexpected(invalid_input(project_path, "draft id is not valid UTF-8"));
    }
    if (!is_draft_id(*id)) {
        return std::unexpected(invalid_input(
            project_path, "draft id must be canonical lowercase hexadecimal time-sequence"));
    }
    const std::filesystem::path expected = root / std::string(*id) / kProjectFileName;
    if (expected.native() != project_path.native()) {
        return std::unexpected(
            invalid_input(project_path, "path must be exactly root/draft-id/project.tarvine"));
    }
    return std::string(*id);
}

std::expected<std::string, IoError> draft_id_of_project(const std::filesystem::path& project_path) {
    return parse_project_path(drafts_root(), project_path);
}

}  // namespace tarvine::desktop::drafts
