#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "drafts/api.hpp"
#include "drafts/meta.hpp"
#include "preview_worker/handle.hpp"
#include "tarvine/core/log.hpp"
#include "ui_contract/project_rows.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_timeline/project_handlers.hpp"
#include "wire_timeline/project_list.hpp"

namespace tarvine::desktop::wire_timeline {
namespace {

namespace fs = std::filesystem;
namespace cmd = preview_worker::command;
using std::chrono::seconds;

TEST(ModifiedText, FollowsTheAgeBands) {
    struct Case {
        long s;
        const char* text;
    };
    const Case cases[] = {{-5, "just now"},          {0, "just now"},          {59, "just now"},
                          {60, "1 minute ago"},      {119, "1 minute ago"},    {120, "2 minutes ago"},
                          {3599, "59 minutes ago"},  {3600, "1 hour ago"},     {7199, "1 hour ago"},
                          {7200, "2 hours ago"},     {86399, "23 hours ago"},  {86400, "1 day ago"},
                          {172799, "1 day ago"},     {172800, "2 days ago"},   {864000, "10 days ago"}};
    for (const auto& c : cases) EXPECT_EQ(modified_text(seconds(c.s)), c.text) << c.s;
}

// Warnings and errors of the handlers and the drafts code, as text.
class LogLines {
public:
    LogLines() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        for (auto t : {"tarvine_desktop::wire_timeline", "tarvine_desktop::drafts::api",
                       "tarvine_desktop::drafts::fs_ops"})
            core::module_logger(t)->sinks().push_back(sink_);
    }
    ~LogLines() {
        for (auto t : {"tarvine_desktop::wire_timeline", "tarvine_desktop::drafts::api",
                       "tarvine_desktop::drafts::fs_ops"}) {
            auto& sinks = core::module_logger(t)->sinks();
            std::erase(sinks, sink_);
        }
    }
    [[nodiscard]] bool has(spdlog::level::level_enum level, std::string_view text) const {
        for (const auto& m : sink_->last_raw())
            if (m.level == level && std::string_view(m.payload.data(), m.payload.size()).find(text) != std::string_view::npos)
                return true;
        return false;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

void ensure_app() {
    static int argc = 1;
    static char name[] = "wire_timeline_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

std::string describe(const preview_worker::PreviewCommand& c) {
    if (auto* s = std::get_if<cmd::SaveProject>(&c)) return s->target ? "SaveProject " + s->target->string() : "SaveProject";
    if (auto* o = std::get_if<cmd::OpenProject>(&c)) return "OpenProject " + o->path.string();
    if (std::holds_alternative<cmd::NewProject>(c)) return "NewProject";
    return "other";
}

class ProjectHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = fs::temp_directory_path() / ("tarvine-home-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        setenv("XDG_DATA_HOME", tmp.c_str(), 1);
        root = tmp / "Tarvine/projects";
        auto [tx, rx] = core::make_channel<preview_worker::PreviewCommand>(0);
        preview.emplace(std::move(tx));
        received.emplace(std::move(rx));
    }
    void TearDown() override { fs::remove_all(tmp); }

    // A draft made by the drafts library with a real project file `age`
    // seconds old (negative: in the future) and, when named, a meta file.
    fs::path add_draft(std::optional<std::string> name, long age) {
        auto draft = drafts::create_draft_dir(root);
        EXPECT_TRUE(draft.has_value());
        std::ofstream(draft->project_path) << "{}\n";
        if (name) {
            EXPECT_TRUE(drafts::publish_meta(root, draft->project_path, *name).has_value());
        }
        const long at = static_cast<long>(std::time(nullptr)) - age;
        const timeval times[2] = {{at, 0}, {at, 0}};
        EXPECT_EQ(utimes(draft->project_path.c_str(), times), 0);
        return draft->project_path;
    }

    void install(std::function<std::optional<fs::path>()> picker = {}) {
        install_project_handlers(globals, &window, *preview,
                                 {root, std::move(picker), [this] { ++quits; }});
    }

    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& v : globals.timeline().projects()->rows()) {
            const auto r = v.value<ui_contract::ProjectRow>();
            out.push_back((r.name + " | " + r.modified + " | " + r.path).toStdString());
        }
        return out;
    }
    std::string row(const std::string& name, const std::string& modified, const fs::path& p) const {
        return name + " | " + modified + " | " + p.string();
    }

    // What reached the worker, waiting up to `wait` for at least `n`.
    std::vector<std::string> sent(std::size_t n = 0, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (got.size() < n && std::chrono::steady_clock::now() < until) {
            auto c = received->recv_until(until);
            if (c) got.push_back(describe(*c));
        }
        while (auto c = received->try_recv()) got.push_back(describe(*c));
        return got;
    }

    bool app_ready = (ensure_app(), true);  // before the window
    fs::path tmp;
    fs::path root;
    ui_contract::SharedGlobals globals;
    QWindow window;
    std::optional<preview_worker::PreviewHandle> preview;
    std::optional<core::Receiver<preview_worker::PreviewCommand>> received;
    std::vector<std::string> got;
    int quits = 0;
};

TEST_F(ProjectHandlers, StartUpListsTheDraftsNewestFirst) {
    const auto beach = add_draft("Beach trip", 30);
    const auto alpine = add_draft("Alpine hike", 2 * 3600);
    const auto untitled = add_draft(std::nullopt, 3 * 86400);
    const auto later = add_draft("Later", -3600);
    fs::create_directories(root / "no-project-file");
    install();
    EXPECT_EQ(rows(), (std::vector<std::string>{row("Later", "just now", later), row("Beach trip", "just now", beach),
                                                row("Alpine hike", "2 hours ago", alpine),
                                                row("Untitled project", "3 days ago", untitled)}));
    EXPECT_FALSE(globals.panels().window_controls_hidden());
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

TEST_F(ProjectHandlers, AFileInPlaceOfTheDraftsFolderListsNothing) {
    fs::create_directories(root.parent_path());
    std::ofstream(root) << "not a folder";
    LogLines log;
    install();
    EXPECT_EQ(rows(), std::vector<std::string>{});
    EXPECT_TRUE(log.has(spdlog::level::warn, "draft listing failed"));
}

TEST_F(ProjectHandlers, OpenAndNewSendTheirCommands) {
    install();
    globals.timeline().open_project(QString::fromStdString((root / "ü x/project.tarvine").string()));
    EXPECT_EQ(sent(), (std::vector<std::string>{"SaveProject", "OpenProject " + (root / "ü x/project.tarvine").string()}));

    got.clear();
    globals.timeline().new_project();
    const auto after = sent();
    ASSERT_EQ(after.size(), 3U);
    EXPECT_EQ(after[0], "SaveProject");
    EXPECT_EQ(after[1], "NewProject");
    const fs::path target = after[2].substr(std::string("SaveProject ").size());
    EXPECT_EQ(target.filename(), "project.tarvine");
    EXPECT_TRUE(fs::is_directory(target.parent_path()));
    EXPECT_EQ(fs::canonical(target.parent_path().parent_path()), fs::canonical(root));
}

TEST_F(ProjectHandlers, NewProjectWithAnUncreatableRootSendsNothing) {
    std::ofstream(tmp / "blocker") << "x";
    root = tmp / "blocker/projects";
    install();
    LogLines log;
    globals.timeline().new_project();
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_TRUE(log.has(spdlog::level::err, "couldn't create a new project: "));
}

TEST_F(ProjectHandlers, OpenFileImportsACopyOrNothingWhenCancelled) {
    const auto outside = tmp / "elsewhere/Road movie.tarvine";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "{\"name\":\"Road movie\"}\n";
    std::atomic<int> asked = 0;
    std::optional<fs::path> answer = outside;
    install([&] {
        EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++asked;
        return answer;
    });
    globals.timeline().open_project_file();
    const auto after = sent(2, std::chrono::milliseconds(5000));
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(after[0], "SaveProject");
    const fs::path copy = after[1].substr(std::string("OpenProject ").size());
    EXPECT_EQ(fs::canonical(copy.parent_path().parent_path()), fs::canonical(root));
    std::ifstream in(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"name\":\"Road movie\"}\n");

    got.clear();
    answer.reset();
    globals.timeline().open_project_file();
    for (int i = 0; i < 500 && asked < 2; ++i) QThread::msleep(10);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sent(1, std::chrono::milliseconds(200)), std::vector<std::string>{});
}

TEST_F(ProjectHandlers, DeleteRemovesTheDraftAndRefusesTheRest) {
    const auto beach = add_draft("Beach trip", 30);
    const auto alpine = add_draft("Alpine hike", 2 * 3600);
    add_draft(std::nullopt, 3 * 86400);
    add_draft("Later", -3600);
    install();
    globals.timeline().delete_project(QString::fromStdString(alpine.string()));
    EXPECT_FALSE(fs::exists(alpine.parent_path()));
    EXPECT_EQ(rows().size(), 3U);

    // Refused: outside the root, a linked draft folder, the meta file.
    const auto outside = tmp / "outside/project.tarvine";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "{}";
    // A link under a name the drafts library itself handed out.
    const auto linked = drafts::create_draft_dir(root)->dir;
    fs::remove(linked);
    fs::create_directory_symlink(beach.parent_path(), linked);
    const fs::path refused[] = {outside, linked / "project.tarvine", beach.parent_path() / "meta.json"};
    for (const auto& p : refused) {
        LogLines log;
        const auto late = add_draft("Late", 10);
        globals.timeline().delete_project(QString::fromStdString(p.string()));
        EXPECT_TRUE(log.has(spdlog::level::warn, "draft deletion refused or failed")) << p;
        EXPECT_TRUE(fs::exists(outside));
        EXPECT_TRUE(fs::exists(beach));
        EXPECT_TRUE(fs::exists(beach.parent_path() / "meta.json"));
        // Reloaded all the same: the draft made meanwhile is listed.
        bool listed = false;
        for (const auto& r : rows()) listed = listed || r.find(late.string()) != std::string::npos;
        EXPECT_TRUE(listed) << p;
    }
}

TEST_F(ProjectHandlers, CloseEndsFromHomeAndReturnsHomeFromTheEditor) {
    window.show();
    install();
    globals.panels().set_launch_visible(true);
    globals.window().close_window();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{});

    globals.panels().set_launch_visible(false);
    const auto beach = add_draft("Beach trip", 30);
    globals.window().close_window();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{"SaveProject"});
    EXPECT_EQ(rows(), std::vector<std::string>{row("Beach trip", "just now", beach)});
    EXPECT_TRUE(globals.panels().launch_visible());

    // The window's own close request takes the same road and never closes it.
    got.clear();
    globals.panels().set_launch_visible(false);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sent(), std::vector<std::string>{"SaveProject"});
    EXPECT_TRUE(globals.panels().launch_visible());
    window.close();
    EXPECT_EQ(quits, 2);
    EXPECT_TRUE(window.isVisible());
}

TEST(WindowItems, CloseWithoutAHandlerDoesNothing) {
    ui_contract::SharedGlobals globals;
    EXPECT_FALSE(globals.panels().window_controls_hidden());
    globals.window().close_window();
    EXPECT_TRUE(globals.panels().launch_visible());
}

}  // namespace
}  // namespace tarvine::desktop::wire_timeline

