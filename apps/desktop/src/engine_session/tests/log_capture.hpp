#pragma once

// Every event logged after it is made, at every level: its sink joins the
// default logger, whose sinks each module logger copies on first use, so it
// must be made before the code under test logs anything.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace tarvine::desktop::testing {

struct LoggedEvent {
    spdlog::level::level_enum level;
    std::string target;
    std::string text;  // the message with its fields

    [[nodiscard]] bool starts_with(std::string_view message) const { return text.rfind(message, 0) == 0; }
    [[nodiscard]] bool has_field(std::string_view key, std::string_view value) const {
        return text.find(std::string(key) + "=\"" + std::string(value) + "\"") != std::string::npos;
    }
};

class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<Sink>()) {
        spdlog::default_logger()->sinks().push_back(sink_);
        spdlog::set_level(spdlog::level::debug);
    }

    [[nodiscard]] std::vector<LoggedEvent> events() const { return sink_->snapshot(); }

    [[nodiscard]] std::vector<LoggedEvent> find(std::string_view message) const {
        std::vector<LoggedEvent> out;
        for (auto& e : events()) {
            if (e.starts_with(message)) out.push_back(e);
        }
        return out;
    }

    // Position of the first event starting with `message`, or -1.
    [[nodiscard]] long index_of(std::string_view message) const {
        const auto all = events();
        const auto it = std::find_if(all.begin(), all.end(), [&](const LoggedEvent& e) { return e.starts_with(message); });
        return it == all.end() ? -1 : static_cast<long>(it - all.begin());
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<LoggedEvent> snapshot() {
            std::lock_guard lock(mutex_);
            return events_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            events_.push_back(LoggedEvent{msg.level, std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                          std::string(msg.payload.begin(), msg.payload.end())});
        }
        void flush_() override {}

    private:
        std::vector<LoggedEvent> events_;
    };

    std::shared_ptr<Sink> sink_;
};

}  // namespace tarvine::desktop::testing
