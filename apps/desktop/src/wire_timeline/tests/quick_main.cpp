// Quick Test runner of the home screen's project handlers: each QML test
// file gets an engine with its own block of UI globals, the handlers
// installed over a drafts root made by the fixture, and a worker channel
// that nothing reads.

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "drafts/api.hpp"
#include "drafts/meta.hpp"
#include "preview_worker/handle.hpp"
#include "tarvine/core/channel.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_timeline/project_handlers.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace pw = tarvine::desktop::preview_worker;
namespace core = tarvine::core;
namespace fs = std::filesystem;

class Fixture : public QObject {
    Q_OBJECT

public:
    Fixture(ui::SharedGlobals& globals, QObject* parent) : QObject(parent), globals_(globals) {}

    // Installs the handlers over a fresh drafts root holding one draft with
    // a real project file; returns that draft's folder.
    Q_INVOKABLE QString install_with_one_draft(const QString& name) {
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = fs::path(dir_->path().toStdString()) / "projects";
        auto draft = tarvine::desktop::drafts::create_draft_dir(root_);
        if (!draft) return {};
        std::ofstream(draft->project_path) << "{}\n";
        if (!tarvine::desktop::drafts::publish_meta(root_, draft->project_path, name.toStdString())) return {};
        auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
        receiver_.emplace(std::move(rx));
        tarvine::desktop::wire_timeline::install_project_handlers(globals_, nullptr, pw::PreviewHandle(std::move(tx)),
                                                                  {root_, {}, {}});
        return QString::fromStdString(draft->dir.string());
    }
    Q_INVOKABLE bool exists(const QString& path) const { return fs::exists(path.toStdString()); }

private:
    ui::SharedGlobals& globals_;
    std::unique_ptr<QTemporaryDir> dir_;
    fs::path root_;
    std::optional<core::Receiver<pw::PreviewCommand>> receiver_;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), new Fixture(*block, engine));
    }

private:
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(wire_timeline, Setup)

#include "quick_main.moc"
