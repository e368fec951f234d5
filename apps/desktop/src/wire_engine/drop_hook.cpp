#include "wire_engine/drop_hook.hpp"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QQuickWindow>
#include <QUrl>

#include <cmath>

#include "preview_worker/log.hpp"
#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::wire_engine {
namespace {

// Each URL of a drag as the path that is checked and imported; a URL that is
// not a local file keeps its text so the warning names it.
QStringList drag_paths(const QMimeData* mime) {
    QStringList out;
    if (mime == nullptr) return out;
    for (const QUrl& url : mime->urls()) {
        out.push_back(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    return out;
}

bool is_local_supported(const QString& path) {
    return !path.contains(QStringLiteral("://")) && is_supported_drop_file(path.toStdString());
}

// Lets the window's own items see the drag first, then takes it when they did
// not and it carries files this hook imports.
bool deliver(QObject* window, QDropEvent* event, bool ours) {
    window->event(event);
    if (ours && !event->isAccepted()) event->acceptProposedAction();
    return true;
}

}  // namespace

DropState::DropState(ui_contract::SharedGlobals& globals, preview_worker::PreviewHandle worker,
                     QObject* parent)
    : QObject(parent), globals_(&globals), worker_(std::move(worker)) {
    hover_timer_.setInterval(kHoverMs);
    connect(&hover_timer_, &QTimer::timeout, this, &DropState::write_position);
    batch_timer_.setSingleShot(true);
    batch_timer_.setInterval(kBatchMs);
    connect(&batch_timer_, &QTimer::timeout, this, &DropState::flush_drop_batch);
}

bool DropState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            const auto paths = drag_paths(drag->mimeData());
            on_hover(paths, drag->position());
            return deliver(watched, drag, audio_count_ + other_count_ > 0);
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            on_hover_move(drag->position());
            return deliver(watched, drag, audio_count_ + other_count_ > 0);
        }
        case QEvent::DragLeave:
            clear_hover();
            return false;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            clear_hover();
            const auto paths = drag_paths(drop->mimeData());
            bool any = false;
            for (const auto& path : paths) {
                any = any || is_local_supported(path);
                on_dropped_file(path, drop->position());
            }
            return deliver(watched, drop, any);
        }
        default:
            return false;
    }
}

void DropState::on_hover(const QStringList& paths, QPointF pos) {
    for (const auto& path : paths) {
        if (!is_local_supported(path)) continue;
        if (is_audio_file(path.toStdString())) {
            ++audio_count_;
        } else {
            ++other_count_;
        }
    }
    if (audio_count_ + other_count_ == 0) return;
    auto& panels = globals_->panels();
    panels.set_drop_overlay_visible(true);
    panels.set_drop_file_count(audio_count_ + other_count_);
    panels.set_drop_audio_only(other_count_ == 0);
    hover_pos_ = pos;
    if (!hover_timer_.isActive()) hover_timer_.start();
}

void DropState::on_hover_move(QPointF pos) {
    if (hover_timer_.isActive()) hover_pos_ = pos;
}

void DropState::write_position() {
    if (!hover_pos_) return;
    globals_->panels().set_drop_x(hover_pos_->x());
    globals_->panels().set_drop_y(hover_pos_->y());
}

void DropState::clear_hover() {
    hover_timer_.stop();
    hover_pos_.reset();
    audio_count_ = 0;
    other_count_ = 0;
    auto& panels = globals_->panels();
    panels.set_drop_overlay_visible(false);
    panels.set_drop_file_count(0);
    panels.set_drop_audio_only(false);
    panels.set_drop_x(-1.0);
    panels.set_drop_y(-1.0);
}

void DropState::on_dropped_file(const QString& path, std::optional<QPointF> pos) {
    if (!is_local_supported(path)) {
        preview_worker::log_event(kLogTarget, spdlog::level::warn, "ignored unsupported dropped file",
                                  {{"path", path.toStdString()}});
        return;
    }
    if (batch_.isEmpty()) {
        batch_pos_ = pos;
        batch_timer_.start();
    }
    batch_.push_back(path);
}

DropHitInputs DropState::hit_inputs() const {
    const auto& p = globals_->panels();
    return DropHitInputs{
        .launch_visible = p.launch_visible(),
        .preview_maximized = p.preview_maximized(),
        .area_x = p.timeline_area_x(),
        .area_y = p.timeline_area_y(),
        .area_width = p.timeline_area_width(),
        .area_height = p.timeline_area_height(),
        .tracks_origin_x = p.tracks_origin_x(),
        .tracks_origin_y = p.tracks_origin_y(),
        .row_height = p.track_row_height(),
        .zoom = globals_->view_state().zoom(),
        .scroll_x = globals_->timeline_scroll().scroll_x(),
        .scroll_y = globals_->timeline_scroll().scroll_y(),
    };
}

void DropState::flush_drop_batch() {
    const QStringList files = std::exchange(batch_, {});
    const auto pos = std::exchange(batch_pos_, std::nullopt);
    if (files.isEmpty()) return;
    preview_worker::command::DropOsFiles cmd;
    for (const auto& f : files) cmd.paths.emplace_back(f.toStdString());
    if (pos) {
        if (auto target = drop_hit_test(hit_inputs(), pos->x(), pos->y())) {
            cmd.drop_row = target->row;
            cmd.drop_tick = target->tick;
        }
    }
    if (!worker_.send(std::move(cmd))) {
        preview_worker::log_event(kLogTarget, spdlog::level::warn,
                                  "dropped files not imported: preview worker is not running",
                                  {{"count", std::to_string(files.size())}});
    }
}

DropState* install_drop_hook(QQuickWindow* window, ui_contract::SharedGlobals& globals,
                             preview_worker::PreviewHandle worker) {
    if (window == nullptr) return nullptr;
    auto* state = new DropState(globals, std::move(worker), window);
    window->installEventFilter(state);
    return state;
}

}  // namespace tarvine::desktop::wire_engine
