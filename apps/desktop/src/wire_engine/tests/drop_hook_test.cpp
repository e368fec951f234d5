#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <vector>

#include "tarvine/core/channel.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_engine/drop_hook.hpp"

namespace we = tarvine::desktop::wire_engine;
namespace pw = tarvine::desktop::preview_worker;
namespace ui = tarvine::desktop::ui_contract;
namespace core = tarvine::core;

namespace {

struct Logged {
    spdlog::level::level_enum level;
    std::string target;
    std::string text;
};

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Logged> events;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        events.push_back({msg.level, std::string(msg.logger_name.data(), msg.logger_name.size()),
                          std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class DropHook : public ::testing::Test {
protected:
    DropHook() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        window_ = std::make_unique<QQuickWindow>();
        auto& p = globals_.panels();
        p.set_launch_visible(false);
        p.set_timeline_area_x(0);
        p.set_timeline_area_y(300);
        p.set_timeline_area_width(640);
        p.set_timeline_area_height(180);
        p.set_tracks_origin_x(40);
        p.set_tracks_origin_y(320);
        p.set_track_row_height(40);
        globals_.view_state().set_zoom(2.0);
        auto [tx, rx] = core::make_channel<pw::PreviewCommand>(16);
        rx_ = std::make_unique<core::Receiver<pw::PreviewCommand>>(std::move(rx));
        state_ = we::install_drop_hook(window_.get(), globals_, pw::PreviewHandle(std::move(tx)));
    }

    static QMimeData* files(std::initializer_list<const char*> paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const char* p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(p)));
        mime->setUrls(urls);
        return mime;
    }

    bool enter(QMimeData* mime, QPoint pos = {10, 10}) {
        QDragEnterEvent e(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &e);
        return e.isAccepted();
    }
    void move(QMimeData* mime, QPoint pos) {
        QDragMoveEvent e(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &e);
    }
    void leave() {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(window_.get(), &e);
    }
    void drop(QMimeData* mime, QPointF pos) {
        QDropEvent e(pos, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window_.get(), &e);
    }

    // Every drop command sent so far.
    std::vector<pw::command::DropOsFiles> sent() {
        std::vector<pw::command::DropOsFiles> out;
        while (auto cmd = rx_->try_recv()) {
            if (auto* d = std::get_if<pw::command::DropOsFiles>(&*cmd)) out.push_back(std::move(*d));
        }
        return out;
    }

    int argc_ = 1;
    char name_[8] = "drops";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
    ui::SharedGlobals globals_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<core::Receiver<pw::PreviewCommand>> rx_;
    we::DropState* state_ = nullptr;
};

TEST_F(DropHook, HoverShowsTheOverlayAndLeavingClearsIt) {
    auto& p = globals_.panels();
    std::unique_ptr<QMimeData> wavs(files({"/m/a.wav", "/m/b.WAV"}));
    EXPECT_TRUE(enter(wavs.get()));
    EXPECT_TRUE(p.drop_overlay_visible());
    EXPECT_EQ(p.drop_file_count(), 2);
    EXPECT_TRUE(p.drop_audio_only());

    // Qt repeats moves with the same files: they move the cursor, never count.
    move(wavs.get(), {120, 250});
    spin(80);
    EXPECT_EQ(p.drop_file_count(), 2);
    EXPECT_DOUBLE_EQ(p.drop_x(), 120);
    EXPECT_DOUBLE_EQ(p.drop_y(), 250);

    std::unique_ptr<QMimeData> png(files({"/m/c.png", "/m/notes.txt"}));
    enter(png.get());
    EXPECT_EQ(p.drop_file_count(), 3);
    EXPECT_FALSE(p.drop_audio_only());

    leave();
    EXPECT_FALSE(p.drop_overlay_visible());
    EXPECT_EQ(p.drop_file_count(), 0);
    EXPECT_DOUBLE_EQ(p.drop_x(), -1);
    EXPECT_DOUBLE_EQ(p.drop_y(), -1);
    // The cursor timer stopped with the hover.
    spin(80);
    EXPECT_DOUBLE_EQ(p.drop_x(), -1);
}

TEST_F(DropHook, UnsupportedFilesAloneShowNothingAndAreNotAccepted) {
    std::unique_ptr<QMimeData> txt(files({"/m/notes.txt", "/m/anim.gif"}));
    EXPECT_FALSE(enter(txt.get()));
    EXPECT_FALSE(globals_.panels().drop_overlay_visible());
}

TEST_F(DropHook, FiveFilesDroppedAtOnceArriveAsOneBatchWithOneTarget) {
    std::unique_ptr<QMimeData> five(files({"/m/1.mp4", "/m/2.mov", "/m/3.wav", "/m/4.png", "/m/5.mkv"}));
    enter(five.get());
    drop(five.get(), QPointF(60, 370));  // second row: track 0, tick 10
    EXPECT_FALSE(globals_.panels().drop_overlay_visible());
    EXPECT_TRUE(sent().empty());  // held for the batch
    spin(100);
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].paths.size(), 5u);
    EXPECT_EQ(got[0].paths.front(), std::filesystem::path("/m/1.mp4"));
    EXPECT_EQ(got[0].drop_row, 0);
    EXPECT_EQ(got[0].drop_tick, 10);
}

TEST_F(DropHook, DropsWithinTheBatchJoinItAndLaterOnesStartANewOne) {
    std::unique_ptr<QMimeData> a(files({"/m/a.mp4"}));
    std::unique_ptr<QMimeData> b(files({"/m/b.mp4"}));
    drop(a.get(), QPointF(60, 330));
    drop(b.get(), QPointF(600, 470));  // before the batch timer: joins, keeps the first target
    spin(100);
    auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].paths, (std::vector<std::filesystem::path>{"/m/a.mp4", "/m/b.mp4"}));
    EXPECT_EQ(got[0].drop_row, -1);

    // The home screen came up since: files still import, without a target.
    globals_.panels().set_launch_visible(true);
    drop(b.get(), QPointF(60, 370));
    spin(100);
    got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].paths, (std::vector<std::filesystem::path>{"/m/b.mp4"}));
    EXPECT_FALSE(got[0].drop_row);
    EXPECT_FALSE(got[0].drop_tick);
}

TEST_F(DropHook, UnsupportedDroppedFilesAreWarnedAndSkipped) {
    auto sink = std::make_shared<CaptureSink>();
    spdlog::default_logger()->sinks().push_back(sink);
    std::unique_ptr<QMimeData> mixed(files({"/m/notes.txt", "/m/a.MP4", "/m/noext", "/m/b.mp4"}));
    drop(mixed.get(), QPointF(60, 370));
    spin(100);
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].paths, (std::vector<std::filesystem::path>{"/m/a.MP4", "/m/b.mp4"}));

    std::vector<std::string> warned;
    for (const auto& e : sink->events) {
        if (e.target != "tarvine_desktop::wire_engine") continue;
        EXPECT_EQ(e.level, spdlog::level::warn) << e.text;
        warned.push_back(e.text);
    }
    EXPECT_EQ(warned, (std::vector<std::string>{"ignored unsupported dropped file path=\"/m/notes.txt\"",
                                                "ignored unsupported dropped file path=\"/m/noext\""}));
}

TEST_F(DropHook, ADropOfOnlyUnsupportedFilesSendsNothing) {
    std::unique_ptr<QMimeData> txt(files({"/m/notes.txt"}));
    drop(txt.get(), QPointF(60, 370));
    spin(100);
    EXPECT_TRUE(sent().empty());
}

// Library items are dragged inside the window with their own type; the
// window's drop areas must still get them while the hook is installed.
TEST(DropHookInWindow, DropAreasStillSeeInternalDrags) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "drops";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ui::SharedGlobals globals;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            id: win
            width: 200; height: 100
            property int entered: 0
            property int dropped: 0
            DropArea {
                anchors.fill: parent
                keys: ["application/x-tarvine-library"]
                onEntered: win.entered++
                onDropped: (drop) => { win.dropped++; drop.accept() }
            }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();
    QCoreApplication::processEvents();
    auto [tx, rx] = core::make_channel<pw::PreviewCommand>(4);
    we::install_drop_hook(window, globals, pw::PreviewHandle(std::move(tx)));

    QMimeData library;
    library.setData("application/x-tarvine-library", "sticker:star");
    QDragEnterEvent enter({50, 50}, Qt::CopyAction, &library, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &library, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_EQ(root->property("entered").toInt(), 1);
    EXPECT_EQ(root->property("dropped").toInt(), 1);
    EXPECT_FALSE(globals.panels().drop_overlay_visible());

    // Files are taken by the hook even though no drop area wants them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/m/a.mp4")});
    QDragEnterEvent file_enter({50, 50}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &file_enter);
    EXPECT_TRUE(file_enter.isAccepted());
    EXPECT_TRUE(globals.panels().drop_overlay_visible());
    EXPECT_EQ(root->property("entered").toInt(), 1);
}

}  // namespace
