// The home screen in the real program: the saved projects listed at start,
// a click that opens one in the editor, a close request that comes back
// home and a second one that ends the run.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

#include "app/tests/app_support.hpp"
#include "drafts/api.hpp"
#include "drafts/known_folders.hpp"
#include "drafts/meta.hpp"
#include "tarvine/models/persist/atomic_save.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/models/project.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::testing {
namespace {

namespace fs = std::filesystem;

// A draft with a real, empty project file `age` seconds old.
fs::path add_draft(const fs::path& root, std::optional<std::string> name, long age) {
    auto draft = drafts::create_draft_dir(root);
    EXPECT_TRUE(draft.has_value());
    auto project = models::Project::make(name.value_or("Untitled"), {30, 1});
    EXPECT_TRUE(project.has_value());
    auto bytes = models::persist::serialize_project_document(*project);
    EXPECT_TRUE(bytes.has_value());
    EXPECT_TRUE(models::persist::atomic_write_project(draft->project_path, *bytes).has_value());
    if (name) {
        EXPECT_TRUE(drafts::publish_meta(root, draft->project_path, *name).has_value());
    }
    const long at = static_cast<long>(std::time(nullptr)) - age;
    const timeval times[2] = {{at, 0}, {at, 0}};
    EXPECT_EQ(utimes(draft->project_path.c_str(), times), 0);
    return draft->project_path;
}

QQuickItem* named(QQuickItem* item, const char* name) {
    if (item->objectName() == QLatin1String(name)) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = named(child, name)) return found;
    return nullptr;
}
QQuickItem* loaded(QQuickWindow* w, const char* slot) {
    QQuickItem* loader = named(w->contentItem(), slot);
    return loader != nullptr ? loader->property("item").value<QQuickItem*>() : nullptr;
}
// The project rows shown, top to bottom.
std::vector<QQuickItem*> rows(QQuickWindow* w) {
    std::vector<QQuickItem*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (QString(item->metaObject()->className()).startsWith(QLatin1String("ProjectCard"))) out.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    if (QQuickItem* list = loaded(w, "ProjectList")) walk(list);
    std::sort(out.begin(), out.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return out;
}
std::vector<std::string> shown(QQuickWindow* w) {
    std::vector<std::string> out;
    for (QQuickItem* r : rows(w))
        out.push_back((r->property("title").toString() + " / " + r->property("subtitle").toString()).toStdString());
    return out;
}
// Runs the event loop until `done` holds or `ms` have passed.
bool wait_for(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) return true;
        QTest::qWait(20);
    }
    return done();
}
void grab(QQuickWindow* w, const char* name) {
    fs::create_directories(TARVINE_UI_GRABS_DIR);
    w->grabWindow().save(QString::fromStdString(std::string(TARVINE_UI_GRABS_DIR) + "/" + name));
}

using HomeScreen = AppProcess;

TEST_F(HomeScreen, ListsOpensAndComesBackHomeInTheRealProgram) {
    // No worker may reach the network: the cloud points at a closed port.
    write_config("[cloud]\nbase_url = \"http://127.0.0.1:9\"\n");
    const fs::path root = drafts::drafts_root();
    add_draft(root, "Beach trip", 30);
    const fs::path alpine = add_draft(root, "Alpine hike", 2 * 3600);
    add_draft(root, std::nullopt, 3 * 86400);

    std::vector<std::string> failures;
    app::MainHooks hooks;
    hooks.before_run = [&](ui_contract::MainWindow& window, engine_session::EngineSession&) {
        // A run that goes astray ends with a status of its own.
        QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
        QTimer::singleShot(0, [&] {
            QQuickWindow* w = window.window();
            auto& globals = window.globals();
            const std::vector<std::string> three = {"Beach trip / just now", "Alpine hike / 2 hours ago",
                                                    "Untitled project / 3 days ago"};
            if (!wait_for([&] { return shown(w) == three; }, 5000)) failures.push_back("not listed at start");
            QQuickItem* badge = loaded(w, "ProjectsCountBadge");
            QQuickItem* count = badge != nullptr ? named(badge, "count") : nullptr;
            if (count == nullptr || count->property("text").toString() != QLatin1String("3"))
                failures.push_back("badge is not 3");
            grab(w, "home-e2e.png");

            QQuickItem* hike = rows(w).at(1);
            const QPointF at = hike->mapToScene(QPointF(hike->width() / 2, hike->height() / 2));
            QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
            if (!wait_for([&] { return loaded(w, "home_face") == nullptr && loaded(w, "editor_face") != nullptr; },
                          5000))
                failures.push_back("editor not shown");
            if (globals.panels().launch_visible()) failures.push_back("launch_visible still true");
            if (!wait_for([&] { return globals.timeline().project_key().toStdString() == alpine.string(); }, 5000))
                failures.push_back("project_key is " + globals.timeline().project_key().toStdString());
            grab(w, "editor-e2e.png");

            w->close();
            if (!wait_for([&] { return loaded(w, "home_face") != nullptr && shown(w) == three; }, 5000))
                failures.push_back("home not back with three projects");
            if (!w->isVisible()) failures.push_back("window hidden by the close request");
            w->close();
        });
    };
    static char name[] = "tarvine";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    const auto ran = app::run(argc, argv, std::move(hooks));
    EXPECT_EQ(app::exit_status(ran), 0) << (ran ? std::string() : ran.error());
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvine::desktop::testing
