#include "preview_worker/dispatch.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "preview_worker/agent_bridge.hpp"
#include "preview_worker/handlers/session_dispatch.hpp"
#include "preview_worker/handlers/session_proxy.hpp"
#include "preview_worker/handlers/timeline_dispatch.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/overrides.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/render.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

constexpr std::array<bool, kCommandKinds> owed_table() {
    std::array<bool, kCommandKinds> t{};
    for (std::size_t i : {5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 18, 19, 21, 22, 27, 28, 29, 30, 31, 32, 33,
                          34, 35, 37, 41, 42, 43, 44, 45, 46, 47, 56, 57, 58, 59, 60, 61, 62, 63, 64,
                          71, 72, 74, 75, 77, 79, 84, 85, 86, 87, 88, 89, 91, 92, 93, 94, 100}) {
        t[i] = true;
    }
    return t;
}
constexpr std::array<bool, kCommandKinds> kOwesFrame = owed_table();

[[noreturn]] void unreachable(const char* what) {
    const std::string text = fmt::format("internal error: entered unreachable code: {}", what);
    log_event(kDispatchTarget, spdlog::level::critical, text);
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

std::string not_built_text(std::string_view kind) { return fmt::format("{} ignored: not built yet", kind); }

void not_built(std::string_view kind) {
    log_event(kDispatchTarget, spdlog::level::err, not_built_text(kind));
}

void log_toggle(std::string_view message, bool enabled) {
    log_event(kDispatchTarget, spdlog::level::info, message, {{"enabled", enabled ? "true" : "false"}});
}

}  // namespace

bool owes_frame(const PreviewCommand& command) {
    if (const auto* del = std::get_if<command::DeleteMedia>(&command)) return del->remove_clips;
    return kOwesFrame[command.index()];
}

void dispatch(WorkerState& s, PreviewCommand cmd) {
    if (dispatch_session(s, cmd)) return;
    if (dispatch_timeline(s, cmd)) return;
    const std::string_view kind = kind_name(cmd);
    std::visit(
        overloaded{
            [](command::FrameRequest&) { unreachable("frames are handled by the drain below"); },
            [](command::LiveOverride&) { unreachable("overrides are handled by the drain below"); },
            [&](command::SetViewport& c) { (void)set_viewport(s.fit, c.width, c.height); },
            [&](command::SetProjectAttribute& c) {
                s.engine.set_project_attribute(std::move(c.rules));
                publish::publish_projection(s.engine, s.links);
            },
            [&](command::LookOverride& c) {
                const auto tick = c.tick;
                overrides::look_override(s.engine, std::move(c));
                render::deliver_frame(s, tick, false);
            },
            [&](command::StylesOverride& c) {
                const auto tick = c.tick;
                overrides::styles_override(s.engine, std::move(c));
                render::deliver_frame(s, tick, false);
            },
            [&](command::GeneratorOverride& c) {
                const auto tick = c.tick;
                overrides::generator_override(s.engine, std::move(c));
                render::deliver_frame(s, tick, false);
            },
            [&](command::ClearStylesOverride& c) {
                s.engine.set_styles_override(std::nullopt);
                render::deliver_frame(s, c.tick, false);
            },
            [&](command::ClearGeneratorOverride& c) {
                s.engine.set_generator_override(std::nullopt);
                render::deliver_frame(s, c.tick, false);
            },
            [&](command::EndGesture&) {
                if (!s.gesture_sprite) return;
                s.gesture_sprite = false;
                render::clear_gesture_sprite(*s.frame_target);
            },
            [&](command::RefreshPreview& c) {
                s.engine.transform_override.reset();
                render::refresh_frame(s, c.tick);
            },
            [&](command::SetLinkage& c) {
                s.linkage = c.enabled;
                log_toggle("linkage toggled", c.enabled);
            },
            [&](command::Export& c) {
                export_::start_export(s.engine, s.links, s.export_flags, s.exports, std::move(c.settings));
            },
            [&](command::CancelExport&) {
                s.export_flags->cancel.store(true);
                log_event(kDispatchTarget, spdlog::level::info, "export cancel requested");
            },
            [&](command::PreviewCacheStats& c) {
                if (!c.claim.claim()) return;
                (void)std::move(c.reply).send(s.cache.counts());
            },
            [&](command::ClearPreviewCache& c) {
                if (!c.claim.claim()) return;
                (void)std::move(c.reply).send(s.cache.take_all());
            },
            [&](command::ProjectSnapshotForMaintenance& c) {
                if (!c.claim.claim()) return;
                if (!std::move(c.reply).send(s.engine.project())) return;
                // Deliberately unbounded: the requester holds the worker for
                // its whole maintenance, and never sends a preview command
                // while it does.
                auto answer = c.done.recv();
                if (answer && *answer) proxy::invalidate(s.engine, s.cache, s.links);
            },
            [&](command::ProjectSnapshot& c) { (void)std::move(c.reply).send(s.engine.project()); },
            [&](command::ApplyAgentPlan& c) {
                (void)std::move(c.reply).send(agent_bridge::apply_agent_plan(s.engine, std::move(c.plan), s.links));
            },
            [&](auto&) { not_built(kind); },
        },
        cmd);
}

}  // namespace tarvine::desktop::preview_worker
