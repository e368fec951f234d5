#include "preview_worker/qt/ui_links.hpp"

#include <QImage>
#include <QString>

#include "preview_worker/project_view.hpp"
#include "preview_worker/publish.hpp"
#include "ui_contract/timeline_globals.hpp"
#include "ui_contract/writers.hpp"

namespace tarvine::desktop::preview_worker::qt {
namespace {

namespace ui = ui_contract;

QString text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class QtTimelineUi final : public TimelineUi {
public:
    QtTimelineUi(ui::UiPoster poster, ui::ThreadWeak<ui::TimelineGlobal> timeline)
        : poster_(std::move(poster)), timeline_(std::move(timeline)) {}

    PostResult publish_projection(ProjectProjection projection) override {
        return poster_.post([timeline = timeline_, p = std::move(projection)] {
            ui::TimelineGlobal* g = timeline.upgrade();
            if (g == nullptr) return;
            ui::ProjectionState state;
            state.view = std::make_shared<const ui::ProjectViewData>(publish::build_project_view(p));
            state.missing_media_count = ui::saturate_i32(static_cast<std::int64_t>(p.missing_media.size()));
            state.can_undo = p.can_undo;
            state.can_redo = p.can_redo;
            state.has_unsaved_changes = p.dirty;
            state.has_project_path = p.has_file;
            state.project_name = text(p.file_stem);
            state.project_key = text(p.file_path);
            ui::apply_projection(*g, state);
        });
    }

    PostResult post_session_error(std::string message) override {
        return poster_.post([timeline = timeline_, m = std::move(message)] {
            if (ui::TimelineGlobal* g = timeline.upgrade()) g->set_session_error(text(m));
        });
    }

    PostResult bump_session_epoch() override {
        return poster_.post([timeline = timeline_] {
            if (ui::TimelineGlobal* g = timeline.upgrade()) ui::bump_session_epoch(*g);
        });
    }

    PostResult bump_keyframe_epoch() override {
        return poster_.post([timeline = timeline_] {
            if (ui::TimelineGlobal* g = timeline.upgrade()) ui::bump_keyframe_commit_epoch(*g);
        });
    }

private:
    ui::UiPoster poster_;
    ui::ThreadWeak<ui::TimelineGlobal> timeline_;
};

class QtExportUi final : public ExportUi {
public:
    QtExportUi(ui::UiPoster poster, ui::ThreadWeak<ui::ExportGlobal> exported)
        : poster_(std::move(poster)), exported_(std::move(exported)) {}

    PostResult post_export_state(ExportState state) override {
        return poster_.post([exported = exported_, s = std::move(state)] {
            ui::ExportGlobal* g = exported.upgrade();
            if (g == nullptr) return;
            ui::ExportReport report;
            report.running = s.running;
            report.frames_done = static_cast<std::int64_t>(std::min<std::uint64_t>(s.frames_done, INT64_MAX));
            report.frames_total = static_cast<std::int64_t>(std::min<std::uint64_t>(s.frames_total, INT64_MAX));
            report.done = s.succeeded;
            report.failed = s.failed;
            report.message = text(s.message);
            ui::apply_export_progress(*g, report);
        });
    }

private:
    ui::UiPoster poster_;
    ui::ThreadWeak<ui::ExportGlobal> exported_;
};

class QtFrameTarget final : public FrameTarget {
public:
    QtFrameTarget(ui::UiPoster poster, ui::ThreadWeak<ui::PreviewGlobal> preview)
        : poster_(std::move(poster)), preview_(std::move(preview)) {}

    PostResult show_frame(Frame frame) override {
        return poster_.post([preview = preview_, f = std::move(frame)]() mutable {
            if (ui::PreviewGlobal* g = preview.upgrade()) g->set_frame(ui::PreviewFrame{image_of(std::move(f))});
        });
    }

    PostResult refresh_frame(core::RgbaImage frame, bool leave_sprite_mode) override {
        auto shared = std::make_shared<const core::RgbaImage>(std::move(frame));
        return poster_.post([preview = preview_, f = std::move(shared), leave_sprite_mode]() mutable {
            ui::PreviewGlobal* g = preview.upgrade();
            if (g == nullptr) return;
            if (leave_sprite_mode) g->set_sprite_mode(false);
            g->set_frame(ui::PreviewFrame{image_of(std::move(f))});
        });
    }

    PostResult leave_sprite_mode() override {
        return poster_.post([preview = preview_] {
            if (ui::PreviewGlobal* g = preview.upgrade()) g->set_sprite_mode(false);
        });
    }

private:
    ui::UiPoster poster_;
    ui::ThreadWeak<ui::PreviewGlobal> preview_;
};

}  // namespace

QImage image_of(Frame frame) {
    if (!frame || !frame->well_formed() || frame->width == 0 || frame->height == 0) return {};
    const auto* pixels = frame->data.data();
    const int w = static_cast<int>(frame->width);
    const int h = static_cast<int>(frame->height);
    auto* keep = new Frame(std::move(frame));
    return QImage(
        pixels, w, h, static_cast<qsizetype>(w) * 4, QImage::Format_RGBA8888,
        [](void* held) { delete static_cast<Frame*>(held); }, keep);
}

std::shared_ptr<TimelineUi> timeline_ui(ui::UiPoster poster, ui::ThreadWeak<ui::TimelineGlobal> timeline) {
    return std::make_shared<QtTimelineUi>(std::move(poster), std::move(timeline));
}

std::shared_ptr<ExportUi> export_ui(ui::UiPoster poster, ui::ThreadWeak<ui::ExportGlobal> exported) {
    return std::make_shared<QtExportUi>(std::move(poster), std::move(exported));
}

std::shared_ptr<FrameTarget> frame_target(ui::UiPoster poster, ui::ThreadWeak<ui::PreviewGlobal> preview) {
    return std::make_shared<QtFrameTarget>(std::move(poster), std::move(preview));
}

}  // namespace tarvine::desktop::preview_worker::qt
