#include "tarvine/models/persist/atomic_save.hpp"

#include "tarvine/fs/atomic_replace.hpp"

namespace tarvine::models::persist {

namespace {

// The word every text and sibling name of a project save uses.
constexpr std::string_view kNoun = "project";

}  // namespace

std::expected<void, IoError> atomic_write_project(const FileSystem& fs, const std::filesystem::path& destination,
                                                  std::string_view bytes) {
    return fs::atomic_replace(fs, destination, bytes, kNoun);
}

std::expected<void, IoError> atomic_write_project(const std::filesystem::path& destination, std::string_view bytes) {
    return atomic_write_project(system_file_system(), destination, bytes);
}

std::expected<std::filesystem::path, IoError> split_destination(const FileSystem&,
                                                                const std::filesystem::path& destination,
                                                                std::string_view role) {
    return fs::sibling_path(destination, kNoun, role);
}

std::expected<void, IoError> save_document(const FileSystem& fs, const std::filesystem::path& destination,
                                           JsonWriter&& writer) {
    auto text = std::move(writer).finish();
    if (!text) {
        return std::unexpected(std::move(text.error()));
    }
    return atomic_write_project(fs, destination, *text);
}

std::expected<void, IoError> save_document(const std::filesystem::path& destination, JsonWriter&& writer) {
    return save_document(system_file_system(), destination, std::move(writer));
}

}  // namespace tarvine::models::persist
