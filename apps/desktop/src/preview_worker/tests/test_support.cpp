#include "test_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "preview_worker/log.hpp"

namespace tarvine::desktop::preview_worker::testing {

PostResult RecordingFrameTarget::record(Post post) {
    std::lock_guard lock(mutex_);
    if (fail_) return std::unexpected(*fail_);
    posts_.push_back(std::move(post));
    arrived_.notify_all();
    return {};
}

PostResult RecordingFrameTarget::show_frame(Frame frame) { return record({Post::Show, std::move(frame)}); }

PostResult RecordingFrameTarget::refresh_frame(core::RgbaImage frame, bool leave_sprite_mode) {
    return record({Post::Refresh, std::make_shared<const core::RgbaImage>(std::move(frame)), leave_sprite_mode});
}

PostResult RecordingFrameTarget::leave_sprite_mode() { return record({Post::LeaveSprite, nullptr}); }

std::vector<RecordingFrameTarget::Post> RecordingFrameTarget::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

bool RecordingFrameTarget::wait_for(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return posts_.size() >= n; });
}

void RecordingFrameTarget::fail_with(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    fail_ = std::move(error);
}

namespace {

constexpr std::string_view kTargets[] = {kWorkerLoopTarget, kDispatchTarget, kRenderTarget,
                                         kFrameFitTarget, kOverridesTarget,
                                         "tarvine_desktop::preview_worker::publish",
                                         "tarvine_desktop::preview_worker::edit_helpers",
                                         "tarvine_desktop::preview_worker::project",
                                         "tarvine_desktop::preview_worker::proxy",
                                         "tarvine_desktop::preview_worker::clip_place",
                                         "tarvine_desktop::preview_worker::import_drop",
                                         "tarvine_desktop::preview_worker::handle",
                                         "tarvine_desktop::preview_worker::clip_retime",
                                         "tarvine_desktop::preview_worker::timeline_ops",
                                         "tarvine_desktop::preview_worker::clipboard",
                                         "tarvine_desktop::preview_worker::markers_tracks",
                                         "tarvine_desktop::preview_worker::export",
                                         "tarvine_desktop::preview_worker::agent_bridge"};

// "message key=\"v\" other=\"w\"" -> message and fields.
LogCapture::Event parse(spdlog::level::level_enum level, std::string target, std::string_view text) {
    LogCapture::Event e{level, std::move(target), {}, {}};
    // Fields start at the first ` key="`: a space, a snake_case word, '="'.
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        std::size_t j = i + 1;
        while (j < text.size() && (std::islower(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
        if (j > i + 1 && text.substr(j, 2) == "=\"") {
            cut = i;
            break;
        }
    }
    e.message = std::string(text.substr(0, cut));
    std::size_t i = cut;
    while (i < text.size()) {
        ++i;  // the space
        const std::size_t eq = text.find("=\"", i);
        if (eq == std::string_view::npos) break;
        std::string key(text.substr(i, eq - i));
        std::string value;
        std::size_t k = eq + 2;
        for (; k < text.size() && text[k] != '"'; ++k) {
            if (text[k] == '\\' && k + 1 < text.size()) ++k;
            value.push_back(text[k]);
        }
        e.fields[std::move(key)] = std::move(value);
        i = k + 1;
    }
    return e;
}

}  // namespace

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Event> snapshot() {
        std::lock_guard lock(mutex_);
        return events_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        events_.push_back(parse(msg.level, std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                std::string_view(msg.payload.data(), msg.payload.size())));
    }
    void flush_() override {}

private:
    std::vector<Event> events_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    for (auto target : kTargets) {
        auto logger = module_logger(target);
        logger->sinks().push_back(sink_);
        logger->set_level(spdlog::level::trace);
    }
}

LogCapture::~LogCapture() {
    for (auto target : kTargets) {
        auto& sinks = module_logger(target)->sinks();
        std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink_));
    }
}

std::vector<LogCapture::Event> LogCapture::events() const { return sink_->snapshot(); }

std::vector<LogCapture::Event> LogCapture::find(std::string_view message) const {
    std::vector<Event> out;
    for (auto& e : events()) {
        if (e.message == message) out.push_back(e);
    }
    return out;
}

std::size_t LogCapture::at_or_above(spdlog::level::level_enum level) const {
    std::size_t n = 0;
    for (auto& e : events()) n += e.level >= level ? 1 : 0;
    return n;
}

SteppedWorker::SteppedWorker() { start(engine::fakes::RecordingRenderer::factory(renderer)); }

SteppedWorker::SteppedWorker(engine::RendererFactory factory) { start(std::move(factory)); }

void SteppedWorker::start(engine::RendererFactory factory) {
    auto [tx, rx] = core::unbounded_channel<PreviewCommand>();
    handle.emplace(std::move(tx));
    renderer->on_render = [ticks = ticks_](const models::Project&, core::RationalTime at) {
        ticks->push_back(at.value);
    };
    WorkerOptions options;
    options.renderer_factory = std::move(factory);
    options.clock = clock;
    auto created = Worker::create(std::move(rx), WorkerLinks{}, target, std::move(options));
    if (!created) throw std::runtime_error(created.error());
    worker.emplace(std::move(*created));
}

void SteppedWorker::send(PreviewCommand command) {
    if (!handle->send(std::move(command))) throw std::runtime_error("worker gone");
}

std::size_t SteppedWorker::run() {
    std::size_t turns = 0;
    while (worker->turn() == Worker::Turn::Served) ++turns;
    return turns;
}

models::Project SteppedWorker::fence() {
    auto [reply, answer] = core::reply_channel<models::Project>();
    send(command::ProjectSnapshot{std::move(reply)});
    run();
    auto copy = answer.try_recv();
    if (!copy) throw std::runtime_error("no snapshot");
    return std::move(*copy);
}

std::vector<SteppedWorker::Render> SteppedWorker::renders() const {
    std::vector<Render> out;
    std::size_t t = 0;
    for (const auto& call : renderer->calls) {
        if (!call.starts_with("render_frame") && !call.starts_with("render_cached_frame") &&
            !call.starts_with("render_idle_frame")) {
            continue;
        }
        if (t >= ticks_->size()) break;
        out.push_back({(*ticks_)[t++], call.ends_with(" seek")});
    }
    return out;
}

TempDir::TempDir() {
    static std::atomic<int> n{0};
    path = std::filesystem::temp_directory_path() /
           ("tarvine-preview-worker-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace tarvine::desktop::preview_worker::testing
