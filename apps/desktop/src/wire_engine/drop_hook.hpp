#pragma once

// The root window's hook for files dragged in from the file manager: shows the
// drop-to-import overlay while they hover and sends each drop to the preview
// worker as one batch.

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QTimer>

#include <optional>

#include "preview_worker/handle.hpp"
#include "wire_engine/drop_files.hpp"

class QQuickWindow;

namespace tarvine::desktop::ui_contract {
class SharedGlobals;
}

namespace tarvine::desktop::wire_engine {

// Lives on the UI thread; owned by the window it watches.
class DropState : public QObject {
    Q_OBJECT

public:
    // Drops that arrive within this time of a batch's first file join it.
    static constexpr int kBatchMs = 30;
    static constexpr int kHoverMs = 33;

    DropState(ui_contract::SharedGlobals& globals, preview_worker::PreviewHandle worker,
              QObject* parent = nullptr);

    // The window events of a file drag; every event also reaches the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The batch timer's action: sends the pending files with the target under
    // the recorded drop position.
    void flush_drop_batch();

    [[nodiscard]] DropHitInputs hit_inputs() const;

private:
    void on_hover(const QStringList& paths, QPointF pos);
    void on_hover_move(QPointF pos);
    void clear_hover();
    void on_dropped_file(const QString& path, std::optional<QPointF> pos);
    void write_position();

    ui_contract::SharedGlobals* globals_;
    preview_worker::PreviewHandle worker_;
    int audio_count_ = 0;
    int other_count_ = 0;
    std::optional<QPointF> hover_pos_;
    QStringList batch_;
    std::optional<QPointF> batch_pos_;
    QTimer hover_timer_;
    QTimer batch_timer_;
};

// Installs the hook on the root window; the window owns it. Null window:
// nothing is installed and dropped files have no effect.
DropState* install_drop_hook(QQuickWindow* window, ui_contract::SharedGlobals& globals,
                             preview_worker::PreviewHandle worker);

}  // namespace tarvine::desktop::wire_engine
