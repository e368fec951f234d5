#pragma once

// Shared pieces of the engine tests: a log capture, scripted undo entries,
// a small project builder and access to the engine's history.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "tarvine/engine/engine.hpp"
#include "tarvine/engine/log.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {

struct EngineTestAccess {
    static History& history(Engine& e) { return e.history_; }
    static models::Project& project(Engine& e) { return e.project_; }
};

}  // namespace tarvine::engine

namespace tarvine::engine::test {

struct LogEvent {
    std::string target;
    spdlog::level::level_enum level;
    std::string text;
    bool operator==(const LogEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LogEvent& e) {
    return os << e.target << " [" << spdlog::level::to_string_view(e.level).data() << "] " << e.text;
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogEvent> events;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        events.push_back(LogEvent{std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                  msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

// Attaches a capture to both engine loggers (each test runs in its own
// process, so nothing leaks between tests).
inline std::shared_ptr<CaptureSink> capture_logs() {
    auto sink = std::make_shared<CaptureSink>();
    log::engine().sinks().push_back(sink);
    log::action().sinks().push_back(sink);
    return sink;
}

// Undo entries that only write down that they ran. Running "A" yields "A'",
// running "A'" yields "A" again; a name in `failing` fails instead.
struct Script {
    std::vector<std::string> runs;
    std::set<std::string> failing;
};

class Scripted final : public UndoEntry {
public:
    Scripted(std::string name, Script* script) : name_(std::move(name)), script_(script) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext&) override {
        script_->runs.push_back(name_);
        if (script_->failing.contains(name_)) {
            return std::unexpected(EngineError::unsupported("scripted failure " + name_));
        }
        std::string inverse = name_;
        if (!inverse.empty() && inverse.back() == '\'') {
            inverse.pop_back();
        } else {
            inverse += '\'';
        }
        return std::make_unique<Scripted>(std::move(inverse), script_);
    }

private:
    std::string name_;
    Script* script_;
};

inline UndoEntryPtr scripted(std::string name, Script& script) {
    return std::make_unique<Scripted>(std::move(name), &script);
}

inline models::Project empty_project() { return models::Project::make("p", {24, 1}).value(); }

inline models::TrackId add_track(models::Project& p, models::TrackKind kind,
                                 std::string name = "T") {
    return p.timeline
        .push_track(models::Track::make(models::TrackId::next().value(), kind, std::move(name)))
        .value();
}

// A media clip over [start, start + duration) ticks at 24/1.
inline models::ClipId add_media_clip(models::Project& p, models::TrackId track, std::int64_t start,
                                     std::int64_t duration) {
    const core::Rational rate{24, 1};
    const core::TimeRange range{{start, rate}, {duration, rate}};
    auto clip = models::Clip::make(models::ClipId::next().value(),
                                   models::clip_source::Media{models::MediaId{1}, {{0, rate}, {duration, rate}}},
                                   range);
    return p.timeline.insert_clip(track, std::move(clip)).value();
}

struct EngineFixture {
    std::shared_ptr<fakes::RendererLog> renderer = std::make_shared<fakes::RendererLog>();
    Engine engine = Engine::new_untitled(100, fakes::RecordingRenderer::factory(renderer)).value();

    History& history() { return EngineTestAccess::history(engine); }
};

}  // namespace tarvine::engine::test
