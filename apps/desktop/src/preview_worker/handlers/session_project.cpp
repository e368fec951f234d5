#include "preview_worker/handlers/session_project.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "drafts/api.hpp"
#include "drafts/meta.hpp"
#include "preview_worker/handlers/session_media.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/fs/file_system.hpp"

namespace tarvine::desktop::preview_worker::project {
namespace {

void log_error(std::string_view text) { log_event(kProjectTarget, spdlog::level::err, text); }

std::string shown(const std::filesystem::path& p) { return p.string(); }

}  // namespace

bool media_file_present(const std::filesystem::path& path) {
    return fs::system_file_system().stat(path).has_value();
}

std::uint64_t missing_media_count(const models::Project& project) {
    std::uint64_t n = 0;
    for (const auto& [id, media] : project.media_iter()) n += media_file_present(media.path) ? 0 : 1;
    return n;
}

NewSessionOutcome new_project(engine::Engine& engine) {
    // Fails only when no fresh id is left; the old project then stays.
    if (auto reset = engine.reset_to_new_project(); !reset) {
        const std::string text = fmt::format("new project failed: {}", reset.error().message());
        log_error(text);
        return std::unexpected(
            SessionFailure{text, fmt::format("Couldn't start a new project: {}", reset.error().message()), false});
    }
    log_event(kProjectTarget, spdlog::level::info, "new session");
    const auto& bound = engine.binding();
    return NewSession{engine.project().name, bound, missing_media_count(engine.project()), !bound.has_value()};
}

SessionOutcome open_project(engine::Engine& engine, const std::filesystem::path& path) {
    auto applied = engine.apply(engine::action::LoadProject{path});
    if (!applied) {
        const std::string e = applied.error().message();
        const std::string text = fmt::format("open project failed for {}: {}", shown(path), e);
        log_error(text);
        return std::unexpected(SessionFailure{text, fmt::format("Couldn't open {}: {}", shown(path), e), false});
    }
    if (!std::holds_alternative<engine::outcome::Loaded>(*applied)) {
        const std::string outcome = engine::debug_string(*applied);
        const std::string text = fmt::format("unexpected open outcome for {}: {}", shown(path), outcome);
        log_error(text);
        return std::unexpected(SessionFailure{
            text, fmt::format("Couldn't open {}: unexpected engine outcome {}", shown(path), outcome), false});
    }
    const auto& bound = engine.binding();
    if (!bound) {
        const std::string text = fmt::format(
            "open project outcome uncertain/partially committed: {} replaced the in-memory session, but the "
            "engine reports no bound project path",
            shown(path));
        log_error(text);
        return std::unexpected(
            SessionFailure{text, "The project was opened, but its file binding couldn't be confirmed.", true});
    }
    const models::Project& project = engine.project();
    log_event(kProjectTarget, spdlog::level::info, "opened project",
              {{"path", shown(*bound)}, {"pool", std::to_string(project.media.size())}});
    return OpenedProject{*bound, project.name, missing_media_count(project)};
}

SaveOutcome save_project(engine::Engine& engine, const std::optional<std::filesystem::path>& target,
                         const WorkerLinks* links) {
    std::filesystem::path destination;
    if (target) {
        destination = *target;
    } else if (const auto& bound = engine.binding()) {
        destination = *bound;
    } else {
        return std::unexpected(std::string("save project failed: no current project path is bound"));
    }

    auto applied = engine.apply(engine::action::SaveProject{destination});
    if (!applied) {
        const std::string e = applied.error().message();
        const std::string text = fmt::format("save failed for {}: {}", shown(destination), e);
        log_error(text);
        if (links != nullptr) {
            publish::publish_session_error(
                *links, fmt::format("Couldn't save the project to {}: {}", shown(destination), e));
        }
        return std::unexpected(text);
    }
    if (!std::holds_alternative<engine::outcome::Saved>(*applied)) {
        const std::string text =
            fmt::format("unexpected save outcome for {}: {}", shown(destination), engine::debug_string(*applied));
        log_error(text);
        return std::unexpected(text);
    }
    // The project list's name; a destination outside the drafts is not an
    // error of the save, and write_meta logs its own warning.
    drafts::write_meta(destination, engine.project().name);
    if (links != nullptr) publish::publish_projection(engine, *links);
    const auto& bound = engine.binding();
    if (!bound) {
        return std::unexpected(fmt::format("save reported success for {} but the engine has no current project path",
                                           shown(destination)));
    }
    if (engine.dirty()) {
        return std::unexpected(
            fmt::format("save reported success for {} but the engine remains dirty", shown(*bound)));
    }
    return *bound;
}

SessionOutcome apply_template(engine::Engine& engine, const std::filesystem::path& path,
                              const std::vector<TemplatePick>& picks) {
    engine::action::ApplyTemplate action{path, {}};
    action.picks.reserve(picks.size());
    for (const auto& pick : picks) action.picks.push_back({pick.source_start, pick.path});
    auto applied = engine.apply(std::move(action));
    if (!applied) {
        const std::string e = applied.error().message();
        const std::string text = fmt::format("apply template failed for {}: {}", shown(path), e);
        log_error(text);
        return std::unexpected(SessionFailure{text, fmt::format("Couldn't use the template: {}", e), false});
    }
    if (!std::holds_alternative<engine::outcome::AppliedTemplate>(*applied)) {
        const std::string outcome = engine::debug_string(*applied);
        const std::string text = fmt::format("unexpected apply-template outcome for {}: {}", shown(path), outcome);
        log_error(text);
        return std::unexpected(SessionFailure{
            text, fmt::format("Couldn't use the template: unexpected engine outcome {}", outcome), false});
    }
    log_event(kProjectTarget, spdlog::level::info, "applied template",
              {{"template", shown(path)}, {"pool", std::to_string(engine.project().media.size())}});

    auto draft = session::draft_path();
    if (!draft) {
        const std::string& e = draft.error().message;
        const std::string text = fmt::format(
            "apply template outcome uncertain/partially committed: {} replaced the in-memory session, but "
            "creating an app-owned draft failed: {}; the current session is unbound and has not been persisted",
            shown(path), e);
        log_error(text);
        return std::unexpected(SessionFailure{
            text, fmt::format("The template was applied but a project draft couldn't be created: {}", e), true});
    }
    auto saved = save_project(engine, *draft, nullptr);
    if (!saved) {
        const auto& bound = engine.binding();
        const std::string binding = bound ? shown(*bound) : std::string("<unbound>");
        const std::string text = fmt::format(
            "apply template outcome uncertain/partially committed: {} replaced the in-memory session, but "
            "binding/persisting app-owned draft {} failed or could not be verified: {}; current engine binding: {}",
            shown(path), shown(*draft), saved.error(), binding);
        log_error(text);
        return std::unexpected(SessionFailure{
            text, fmt::format("The template was applied but its project draft couldn't be saved: {}", saved.error()),
            true});
    }
    return OpenedProject{*saved, engine.project().name, missing_media_count(engine.project())};
}

std::optional<SessionFailure> save_before_switch(engine::Engine& engine, const WorkerLinks* links) {
    if (!engine.dirty()) return std::nullopt;
    std::optional<std::string> failure;
    if (engine.binding()) {
        if (auto saved = save_project(engine, std::nullopt, nullptr); !saved) failure = saved.error();
    } else if (auto draft = session::draft_path(); !draft) {
        failure = draft.error().message;
    } else if (auto saved = save_project(engine, *draft, nullptr); !saved) {
        failure = saved.error();
    }
    if (!failure) {
        if (links != nullptr) publish::publish_projection(engine, *links);
        return std::nullopt;
    }
    const std::string text = fmt::format("project switch refused: the current project could not be saved: {}", *failure);
    log_error(text);
    return SessionFailure{text, fmt::format("The current project couldn't be saved, so it stays open: {}", *failure),
                          false};
}

namespace {

template <class Outcome>
bool replaced_session(const Outcome& outcome) {
    return outcome.has_value() || outcome.error().uncertain;
}

}  // namespace

template <class Outcome>
const Outcome& finish_session_change(engine::Engine& engine, const WorkerLinks& links, const Outcome& outcome,
                                     bool publish_errors) {
    if (!outcome && publish_errors) publish::publish_session_error(links, outcome.error().message);
    if (replaced_session(outcome)) {
        // Items sorted by id, so the workers see them in a stable order.
        std::vector<const models::MediaSource*> items;
        for (const auto& [id, media] : engine.project().media_iter()) items.push_back(&media);
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->id.value < b->id.value; });
        for (const auto* media : items) {
            if (media_file_present(media->path)) announce_media(*media, links);
        }
        publish::publish_projection(engine, links);
        publish::bump_session_epoch(links);
    }
    return outcome;
}

template const SessionOutcome& finish_session_change(engine::Engine&, const WorkerLinks&, const SessionOutcome&, bool);
template const NewSessionOutcome& finish_session_change(engine::Engine&, const WorkerLinks&,
                                                        const NewSessionOutcome&, bool);

}  // namespace tarvine::desktop::preview_worker::project
