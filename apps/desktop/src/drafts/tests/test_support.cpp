#include "test_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "drafts/log.hpp"

namespace tarvine::desktop::drafts::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvine-drafts-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("write_file failed: " + p.string());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> list_names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.emplace_back(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};

namespace {

constexpr std::string_view kTargets[] = {kApiTarget, kFsOpsTarget, kMetaTarget};

}  // namespace

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    for (auto target : kTargets) module_logger(target)->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    for (auto target : kTargets) {
        auto& sinks = module_logger(target)->sinks();
        std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink_));
    }
}

std::vector<std::string> LogCapture::lines() const {
    return sink_->snapshot();
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& line : lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace tarvine::desktop::drafts::testing
