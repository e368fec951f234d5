#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_sequence.hpp"
#include "engine_session/tests/log_capture.hpp"

namespace tarvine::desktop::testing {

// A process of its own (every case is): a temporary home and data folder,
// the offscreen platform, debug logging into a capture.
class AppProcess : public ::testing::Test {
public:
    // The names of this process's threads that start with "tarvine-".
    [[nodiscard]] static std::vector<std::string> live_worker_threads();

protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] std::filesystem::path config_file() const { return home_ / ".tarvine" / "config.toml"; }
    void write_config(const std::string& text) const;
    [[nodiscard]] std::filesystem::path data_dir() const { return data_ / "Tarvine"; }

    // Runs the main sequence; the window closes itself `close_after_ms`
    // after the loop starts, `before_run` runs first.
    std::expected<void, std::string> run_and_close(app::MainHooks hooks = {}, int close_after_ms = 200);

    std::filesystem::path base_;
    std::filesystem::path home_;
    std::filesystem::path data_;
    std::unique_ptr<LogCapture> log_;
};

}  // namespace tarvine::desktop::testing
