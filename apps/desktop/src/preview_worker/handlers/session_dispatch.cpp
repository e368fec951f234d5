#include "preview_worker/handlers/session_dispatch.hpp"

#include <utility>

#include "preview_worker/handlers/session_drops.hpp"
#include "preview_worker/handlers/session_import.hpp"
#include "preview_worker/handlers/session_media.hpp"
#include "preview_worker/handlers/session_project.hpp"
#include "preview_worker/handlers/session_proxy.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

// A producer that gave up before the claim hears nothing and nothing runs;
// a reply nobody waits for any more is dropped.
template <class C, class Run>
void claimed(C& c, Run&& run) {
    if (!c.claim.claim()) return;
    (void)std::move(c.reply).send(run());
}

// Frames of the previous project must not be served, and the new one may
// run at another rate.
void after_replacement(WorkerState& s) {
    s.rate = s.engine.project().timeline.frame_rate;
    (void)s.cache.take_all();
}

// A switch of project: the dirty project is saved first, and a failed save
// keeps it open.
template <class Outcome, class Run>
Outcome switch_session(WorkerState& s, bool publish_errors, Run&& run) {
    if (auto refused = project::save_before_switch(s.engine, &s.links)) {
        Outcome outcome = std::unexpected(std::move(*refused));
        return project::finish_session_change(s.engine, s.links, outcome, publish_errors);
    }
    Outcome outcome = run();
    if (outcome || outcome.error().uncertain) after_replacement(s);
    return project::finish_session_change(s.engine, s.links, outcome, publish_errors);
}

}  // namespace

bool dispatch_session(WorkerState& s, PreviewCommand& command) {
    return std::visit(
        overloaded{
            [&](command::NewProject&) {
                (void)switch_session<NewSessionOutcome>(s, true, [&] { return project::new_project(s.engine); });
                return true;
            },
            [&](command::NewProjectWithReply& c) {
                claimed(c, [&] {
                    return switch_session<NewSessionOutcome>(s, false, [&] { return project::new_project(s.engine); });
                });
                return true;
            },
            [&](command::OpenProject& c) {
                (void)switch_session<SessionOutcome>(s, true, [&] { return project::open_project(s.engine, c.path); });
                return true;
            },
            [&](command::OpenProjectWithReply& c) {
                claimed(c, [&] {
                    return switch_session<SessionOutcome>(s, false,
                                                          [&] { return project::open_project(s.engine, c.path); });
                });
                return true;
            },
            [&](command::ApplyTemplate& c) {
                (void)switch_session<SessionOutcome>(
                    s, true, [&] { return project::apply_template(s.engine, c.path, c.picks); });
                return true;
            },
            [&](command::ApplyTemplateWithReply& c) {
                claimed(c, [&] {
                    return switch_session<SessionOutcome>(
                        s, false, [&] { return project::apply_template(s.engine, c.path, c.picks); });
                });
                return true;
            },
            [&](command::SaveProject& c) {
                (void)project::save_project(s.engine, c.target, &s.links);
                return true;
            },
            [&](command::SaveProjectWithReply& c) {
                claimed(c, [&] { return project::save_project(s.engine, c.target, &s.links); });
                return true;
            },
            [&](command::RelinkMedia& c) {
                (void)project::relink_media(s.engine, c.media_id, c.path, &s.links);
                return true;
            },
            [&](command::RelinkMediaWithReply& c) {
                claimed(c, [&] { return project::relink_media(s.engine, c.media_id, c.path, &s.links); });
                return true;
            },
            [&](command::RelinkFolder& c) {
                auto outcome = project::relink_folder(s.engine, c.folder, &s.links);
                if (!outcome) publish::publish_session_error(s.links, std::move(outcome.error()));
                return true;
            },
            [&](command::RelinkFolderWithReply& c) {
                claimed(c, [&] { return project::relink_folder(s.engine, c.folder, &s.links); });
                return true;
            },
            [&](command::DeleteMedia& c) {
                project::delete_media(s.engine, c.media_id, c.remove_clips, s.links);
                return true;
            },
            [&](command::ImportMedia& c) {
                (void)import_drop::import_media(s.engine, c.path, s.links);
                return true;
            },
            [&](command::ImportMediaWithReply& c) {
                claimed(c, [&] { return import_drop::import_media(s.engine, c.path, s.links); });
                return true;
            },
            [&](command::DropOsFiles& c) {
                import_drop::drop_os_files(s.engine, c.paths, c.drop_row, c.drop_tick, s.magnet, s.links);
                return true;
            },
            [&](command::DropMedia& c) {
                clip_place::drop_media(s.engine, c, s.links);
                return true;
            },
            [&](command::DropGenerated& c) {
                clip_place::drop_generated(s.engine, c, s.links);
                return true;
            },
            [&](command::RenameProject& c) {
                clip_place::rename_project(s.engine, c.name, s.links);
                return true;
            },
            [&](command::ProxyReady& c) {
                proxy::proxy_ready(s.engine, c.media_id, c.source_path, c.proxy_path, s.cache, s.links);
                return true;
            },
            [](auto&) { return false; },
        },
        command);
}

}  // namespace tarvine::desktop::preview_worker
