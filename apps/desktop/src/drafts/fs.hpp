#pragma once

#include <filesystem>
#include <string_view>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/fs/io_error.hpp"
#include "tarvine/fs/utf8.hpp"

// The drafts code works on the program's one safe-file layer; these are the
// names it uses from it.
namespace tarvine::desktop::drafts {

using fs::display_path;
using fs::EntryStat;
using fs::EntryType;
using fs::FileSystem;
using fs::io_error;
using fs::io_error_with_source;
using fs::IoError;
using fs::IoErrorKind;
using fs::is_valid_utf8;
using fs::PosixFileSystem;
using fs::system_file_system;
using fs::truncate_chars;
using fs::UniqueFd;
using fs::utf8_lossy;
using fs::write_all;

// "invalid draft project path '{path}': {reason}", kind InvalidInput.
IoError invalid_input(const std::filesystem::path& path, std::string_view reason);

}  // namespace tarvine::desktop::drafts
