#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "drafts/identity.hpp"
#include "drafts/fs.hpp"
#include "drafts/known_folders.hpp"
#include "drafts/paths.hpp"

namespace tarvine::desktop::drafts {
namespace {

using std::filesystem::path;

TEST(DraftId, Grammar) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"0-0", true},
        {"a-1", true},
        {"18c2f4a5b10-0", true},
        {std::string(32, 'f') + "-" + std::string(16, 'f'), true},
        {"1" + std::string(31, '0') + "-1" + std::string(15, '0'), true},
        {"00-1", false},
        {"1-01", false},
        {"A-1", false},
        {"a-B", false},
        {"1-2-3", false},
        {"-1", false},
        {"1-", false},
        {"12", false},
        {"1-g", false},
        {"", false},
        {"-", false},
        {std::string(33, 'f') + "-1", false},
        {"1-" + std::string(17, 'f'), false},
        // 50 bytes: 32 + 1 + 17 is over both limits anyway; 33 + 1 + 16 too.
        {std::string(33, 'a') + "-" + std::string(16, 'a'), false},
        {std::string(32, 'a') + "-" + std::string(17, 'a'), false},
        {std::string(49, 'a'), false},
        {"1-1 ", false},
        {" 1-1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_draft_id(c.text), c.valid) << '"' << c.text << '"';
    }
}

TEST(DraftId, TokensAreUniqueIdsAndCountFromZero) {
    const std::string first = next_token();
    EXPECT_TRUE(is_draft_id(first)) << first;
    EXPECT_EQ(first.substr(first.find('-')), "-0");
    std::set<std::string> seen{first};
    for (int i = 0; i < 1000; ++i) {
        const std::string t = next_token();
        ASSERT_TRUE(is_draft_id(t)) << t;
        ASSERT_TRUE(seen.insert(t).second) << t;
    }
    const std::string name = unique_name(".tarvine-delete-");
    const std::string pid = process_id_hex();
    EXPECT_EQ(name.rfind(".tarvine-delete-" + pid + "-", 0), 0u) << name;
    EXPECT_TRUE(is_draft_id(name.substr(16 + pid.size() + 1))) << name;
    const std::string staged = unique_name(".meta-write-", ".tmp");
    EXPECT_TRUE(staged.ends_with(".tmp")) << staged;
}

TEST(PathRules, ComponentEquality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true},
        {"/a//b", "/a/b", true},
        {"/a/b/", "/a/b", true},
        {"/a/./b", "/a/b", true},
        {"/a/b/.", "/a/b", true},
        {"//a/b", "/a/b", true},
        {"/a/../b", "/b", false},
        {"/a/b", "a/b", false},
        {"./a", "a", false},
        {"/A/b", "/a/b", false},
        {"/a\\b", "/a/b", false},
        {"/a/b", "/a/b/c", false},
        {"", "", true},
        {"", ".", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(paths_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
    EXPECT_LT(compare_paths("/r/1-0/project.tarvine", "/r/1-1/project.tarvine"), 0);
    EXPECT_LT(compare_paths("/r/a", "/r/a/b"), 0);
    EXPECT_LT(compare_paths("/z", "a"), 0);
    EXPECT_EQ(compare_paths("/r//a/", "/r/a"), 0);
}

TEST(PathRules, ParentAndFileName) {
    EXPECT_EQ(parent("/a/b")->native(), "/a");
    EXPECT_EQ(parent("/a//b//")->native(), "/a");
    EXPECT_EQ(parent("/a")->native(), "/");
    EXPECT_EQ(parent("a")->native(), "");
    EXPECT_FALSE(parent("/").has_value());
    EXPECT_FALSE(parent("").has_value());
    EXPECT_EQ(file_name("/a/b/").value(), "b");
    EXPECT_FALSE(file_name("/a/..").has_value());
    EXPECT_FALSE(file_name("/").has_value());
    EXPECT_TRUE(parent_equals("/root//1-0", "/root/"));
    EXPECT_FALSE(parent_equals("/root/x/1-0", "/root"));
}

TEST(ProjectPath, Parsing) {
    const path root = "/home/u/.local/share/Tarvine/projects";
    const std::string r = root.native();
    const std::string bad_id = "draft id must be canonical lowercase hexadecimal time-sequence";
    const std::string not_exact = "path must be exactly root/draft-id/project.tarvine";
    struct Case {
        std::string path;
        std::string id_or_reason;
        bool ok;
    };
    const Case cases[] = {
        {r + "/18c2f4a5b10-0/project.tarvine", "18c2f4a5b10-0", true},
        {r + "/0-0/project.tarvine", "0-0", true},
        {r + "/0-0/Project.tarvine", "filename must be exactly project.tarvine", false},
        {r + "/0-0/project.tarvine.bak", "filename must be exactly project.tarvine", false},
        {r + "/0-0/..", "filename must be exactly project.tarvine", false},
        {"project.tarvine", "project path has no draft id", false},
        {"/project.tarvine", "project path has no draft id", false},
        {r + "/A-0/project.tarvine", bad_id, false},
        {r + "/00-0/project.tarvine", bad_id, false},
        {r + "/\xff-0/project.tarvine", "draft id is not valid UTF-8", false},
        {r + "//0-0/project.tarvine", not_exact, false},
        {r + "/0-0//project.tarvine", not_exact, false},
        {r + "/0-0/project.tarvine/", not_exact, false},
        {r + "/./0-0/project.tarvine", not_exact, false},
        {"/elsewhere/0-0/project.tarvine", not_exact, false},
        {r + "/x/../0-0/project.tarvine", not_exact, false},
        {r + "/x\\0-0/project.tarvine", bad_id, false},
    };
    for (const auto& c : cases) {
        const auto got = parse_project_path(root, c.path);
        if (c.ok) {
            ASSERT_TRUE(got.has_value()) << c.path << ": " << got.error().message;
            EXPECT_EQ(*got, c.id_or_reason);
        } else {
            ASSERT_FALSE(got.has_value()) << c.path;
            EXPECT_EQ(got.error().kind, IoErrorKind::InvalidInput);
            EXPECT_EQ(got.error().message,
                      "invalid draft project path '" + display_path(c.path) + "': " + c.id_or_reason);
        }
    }
    // A root given with a trailing separator joins without doubling it.
    EXPECT_EQ(parse_project_path(r + "/", r + "/1-0/project.tarvine").value(), "1-0");
}

TEST(IoErrorText, Forms) {
    const IoError source = IoError::from_errno(ENOENT);
    EXPECT_EQ(source.kind, IoErrorKind::NotFound);
    EXPECT_EQ(source.message, "No such file or directory");

    struct Case {
        IoError got;
        IoErrorKind kind;
        std::string message;
    };
    const Case cases[] = {
        {io_error(IoErrorKind::PermissionDenied, "draft root must not be a symlink", "/r/projects"),
         IoErrorKind::PermissionDenied, "draft root must not be a symlink: '/r/projects'"},
        {io_error_with_source(source, "inspect draft root", "/r/projects"), IoErrorKind::NotFound,
         "inspect draft root '/r/projects': No such file or directory"},
        {io_error_with_source(IoError::from_errno(EACCES), "create draft root", "/x"),
         IoErrorKind::PermissionDenied, "create draft root '/x': Permission denied"},
        {invalid_input("/r/p", "project path has no draft id"), IoErrorKind::InvalidInput,
         "invalid draft project path '/r/p': project path has no draft id"},
        {io_error(IoErrorKind::NotFound, "c", "/bad\xff\xfe/x"), IoErrorKind::NotFound,
         "c: '/bad\xEF\xBF\xBD\xEF\xBF\xBD/x'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.kind, c.kind) << c.message;
        EXPECT_EQ(c.got.message, c.message);
    }
}

TEST(IoErrorText, DisplayPathCutsAfter240Characters) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string e_acute = "\xC3\xA9";  // two bytes, one character
    std::string exact = "/";
    while (exact.size() < 240) exact += 'a';
    std::string multibyte = "/";
    for (int i = 0; i < 239; ++i) multibyte += e_acute;
    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {exact, exact},
        {exact + "b", exact + ellipsis},
        {exact + "bcd/efg", exact + ellipsis},
        {multibyte, multibyte},
        {multibyte + e_acute, multibyte + ellipsis},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_path(c.path), c.shown) << c.path.size();
    }
    const IoError long_one = io_error(IoErrorKind::NotFound, "draft root disappeared after creation", exact + "zz");
    EXPECT_EQ(long_one.message, "draft root disappeared after creation: '" + exact + ellipsis + "'");
}

TEST(IoErrorText, TruncateCharsAdvancesTheSequence) {
    std::string_view text = "h\xC3\xA9llo w\xE2\x80\xA6rld";
    EXPECT_EQ(truncate_chars(text, 2), "h\xC3\xA9");
    EXPECT_EQ(text, "llo w\xE2\x80\xA6rld");
    EXPECT_EQ(truncate_chars(text, 6), "llo w\xE2\x80\xA6");
    EXPECT_EQ(truncate_chars(text, 100), "rld");
    EXPECT_TRUE(text.empty());
}

// Each test case runs in its own process, so changing the environment here
// does not leak into other cases.
TEST(KnownFolders, DataFolderFollowsXdgThenHome) {
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(app_data_dir(), path("/data/xdg/Tarvine"));
    EXPECT_EQ(drafts_root(), path("/data/xdg/Tarvine/projects"));

    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(drafts_root(), path("/home/someone/.local/share/Tarvine/projects"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(known_folder_roaming_app_data().value(), path("/home/someone/.local/share"));
    EXPECT_EQ(known_folder_profile().value(), path("/home/someone"));

    unsetenv("HOME");
    // The password database knows the current user; its home is absolute.
    const auto profile = known_folder_profile();
    ASSERT_TRUE(profile.has_value());
    EXPECT_TRUE(profile->is_absolute());
    EXPECT_EQ(drafts_root(), *profile / ".local/share/Tarvine/projects");

    EXPECT_EQ(draft_id_of_project(*profile / ".local/share/Tarvine/projects/1-0/project.tarvine").value(), "1-0");
}

}  // namespace
}  // namespace tarvine::desktop::drafts
