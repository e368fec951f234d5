// Quick Test runner of the UI contract: every QML test file gets an engine
// with its own block of UI globals and a probe through which the tests
// install recording handlers and drive the application-side writers.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "ui_contract/main_window.hpp"
#include "ui_contract/project_rows.hpp"
#include "ui_contract/shared_globals.hpp"
#include "ui_contract/writers.hpp"

namespace ui = tarvine::desktop::ui_contract;

// A catalogue row as a worker would post it.
class TestRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString state MEMBER state)

public:
    QString name;
    QString state;
};

class UiProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit UiProbe(ui::SharedGlobals& g) : g_(g) {}
    [[nodiscard]] QStringList calls() const { return calls_; }

    Q_INVOKABLE void install_recording_handlers() {
        g_.query().on_format_timecode([](int frame, int num, int den, bool) {
            return QStringLiteral("tc %1 @%2/%3").arg(frame).arg(num).arg(den);
        });
        g_.query().on_timeline_extent([](const ui::ProjectView&) { return ui::TimelineExtent{300, 30, 1}; });
        g_.timeline().on_undo([this] { record(QStringLiteral("undo")); });
        g_.templates().on_use_template([this](int index) { record(QStringLiteral("use_template %1").arg(index)); });
        g_.templates().on_load_templates(
            [this](const QString& category) { record(QStringLiteral("load_templates ") + category); });
        g_.track_query().on_list_contains([](const QStringList& ids, const QString& id) { return ids.contains(id); });
        g_.timeline().on_new_project([this] { record(QStringLiteral("new_project")); });
        g_.timeline().on_open_project_file([this] { record(QStringLiteral("open_project_file")); });
        g_.timeline().on_open_project([this](const QString& path) { record(QStringLiteral("open_project ") + path); });
        g_.timeline().on_delete_project(
            [this](const QString& path) { record(QStringLiteral("delete_project ") + path); });
        g_.window().on_start_window_drag([this] { record(QStringLiteral("start_window_drag")); });
        g_.window().on_toggle_window_maximized([this] { record(QStringLiteral("toggle_window_maximized")); });
        g_.window().on_minimize_window([this] { record(QStringLiteral("minimize_window")); });
        g_.window().on_close_window([this] { record(QStringLiteral("close_window")); });
        g_.updates().on_open_update_download([this] { record(QStringLiteral("open_update_download")); });
    }

    // The saved projects as the application would publish them: each row
    // [name, modified, path].
    Q_INVOKABLE void set_projects(const QVariantList& rows) {
        QList<QVariant> out;
        for (const QVariant& v : rows) {
            const QStringList f = v.toStringList();
            out.append(QVariant::fromValue(ui::ProjectRow{f.value(1), f.value(0), f.value(2)}));
        }
        g_.timeline().projects()->replace(std::move(out));
    }
    // n rows "Project i" / "i minutes ago" / "/p/i/project.tarvine".
    Q_INVOKABLE void set_project_count(int n) {
        QVariantList rows;
        for (int i = 0; i < n; ++i)
            rows.append(QStringList{QStringLiteral("Project %1").arg(i), QStringLiteral("%1 minutes ago").arg(i),
                                    QStringLiteral("/p/%1/project.tarvine").arg(i)});
        set_projects(rows);
    }
    Q_INVOKABLE void clear_calls() {
        calls_.clear();
        Q_EMIT callsChanged();
    }

    // The window colour scheme as the platform would report it.
    Q_INVOKABLE void set_dark_scheme(bool dark) {
        QPalette p = QGuiApplication::palette();
        p.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xef, 0xef, 0xef));
        p.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
        QGuiApplication::setPalette(p);
    }

    // Saves what `window` shows as <build dir>/ui-grabs/<name>.png, for a
    // person to look at.
    Q_INVOKABLE bool grab_window(QObject* window, const QString& name) {
        auto* w = qobject_cast<QQuickWindow*>(window);
        if (w == nullptr) return false;
        const QDir dir(QStringLiteral(TARVINE_UI_GRABS_DIR));
        if (!dir.mkpath(QStringLiteral("."))) return false;
        return w->grabWindow().save(dir.filePath(name + QStringLiteral(".png")));
    }

    Q_INVOKABLE void set_zoom(double zoom) { g_.view_state().set_zoom(zoom); }
    Q_INVOKABLE void set_projection_revision(int r) { g_.timeline().set_projection_revision(r); }

    Q_INVOKABLE void publish_projection(int rate_num, int rate_den) {
        auto data = std::make_shared<ui::ProjectViewData>();
        data->frame_rate_num = rate_num;
        data->frame_rate_den = rate_den;
        data->name = "Trip";
        ui::apply_projection(g_.timeline(), {std::move(data), 2, true, false, true, true,
                                             QStringLiteral("trip"), QStringLiteral("/p/trip.tarvine")});
    }

    // Two tracks (the first with two clips and a transition), a video and an
    // audio-only media item, one marker.
    Q_INVOKABLE void publish_sample_view(const QString& first_track_name) {
        auto data = std::make_shared<ui::ProjectViewData>();
        data->frame_rate_num = 30;
        data->frame_rate_den = 1;
        ui::TrackRowData video;
        video.id = "1";
        video.name = first_track_name.toStdString();
        video.color = {0x4A, 0x6F, 0xA5, 255};
        for (int i = 0; i < 2; ++i) {
            ui::ClipRowData clip;
            clip.id = std::to_string(10 + i);
            clip.start_tick = 30 * i;
            clip.duration_ticks = 30;
            clip.beat_ticks = {5, 15};
            video.clips.push_back(clip);
        }
        video.transitions.push_back({"Cross Dissolve", "10", "cross_dissolve", 30, 10});
        ui::TrackRowData audio;
        audio.id = "2";
        audio.kind = 1;
        data->tracks = {video, audio};
        ui::MediaPoolRowData clip_media{"7", "beach", "/m/beach.mp4", "00:12", 360, 1920, 1080, true, false,
                                        false, false, 1};
        ui::MediaPoolRowData song{"8", "song", "/m/song.mp3", "03:00", 5400, 0, 0, true, true, false, false, 0};
        data->media = {clip_media, song};
        data->audio_media = {song};
        data->markers.push_back({"teal", "3", "Drop", {0x00, 0xE5, 0xC7, 255}, 2147483647});
        ui::apply_projection(g_.timeline(), {std::move(data), 0, false, false, false, false, {}, {}});
    }

    Q_INVOKABLE void export_report(bool running, double done, double total, bool finished, bool failed,
                                   const QString& message) {
        ui::apply_export_progress(g_.export_(), {running, static_cast<std::int64_t>(done),
                                                 static_cast<std::int64_t>(total), finished, failed, message});
    }

    Q_INVOKABLE void templates_result(int n, const QString& state) {
        ui::apply_catalogue_result(g_.templates(), rows(n), state);
    }
    Q_INVOKABLE void templates_state(const QString& state, const QString& message) {
        ui::apply_catalogue_state(g_.templates(), state, message);
    }
    Q_INVOKABLE void stock_result(int n, bool has_more) {
        ui::apply_stock_result(g_.stock(), rows(n), QStringLiteral("results"), has_more);
    }
    Q_INVOKABLE void stock_state(const QString& state, const QString& message) {
        ui::apply_catalogue_state(g_.stock(), state, message);
    }
    Q_INVOKABLE void cache_refresh(int n, const QString& status) {
        ui::publish_cache_refresh(g_.settings_dialog(), {rows(n), status, QString()});
    }
    Q_INVOKABLE void cache_refresh_failed(const QString& error) {
        ui::publish_cache_refresh(g_.settings_dialog(), {std::nullopt, QString(), error});
    }
    Q_INVOKABLE bool set_template_state(int row, const QString& state) {
        return ui::set_row_field(*g_.templates().template_items(), row, "state", state);
    }

Q_SIGNALS:
    void callsChanged();

private:
    static QList<QVariant> rows(int n) {
        QList<QVariant> out;
        for (int i = 0; i < n; ++i) out.append(QVariant::fromValue(TestRow{QStringLiteral("row %1").arg(i), {}}));
        return out;
    }
    void record(const QString& call) {
        calls_.append(call);
        Q_EMIT callsChanged();
    }

    ui::SharedGlobals& g_;
    QStringList calls_;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine) {
        ui::prepare_engine(*engine);
        auto& block = blocks_.emplace_back(std::make_unique<ui::SharedGlobals>());
        block->attach(*engine);
        auto* probe = new UiProbe(*block);
        probe->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), probe);
    }

private:
    // Globals outlive every engine that bound to them.
    std::vector<std::unique_ptr<ui::SharedGlobals>> blocks_;
};

QUICK_TEST_MAIN_WITH_SETUP(ui_contract, Setup)

#include "quick_main.moc"
