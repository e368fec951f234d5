#pragma once

namespace tarvine::desktop::app {

// Installs the process-wide log output: one line per event on standard
// output with the UTC time, level, target, message and fields. The filter
// comes from SPDLOG_LEVEL (spdlog's syntax), "info" when absent; colour
// codes go out unless NO_COLOR is set to a non-empty value. A second
// install stops the process with "Unable to install global subscriber".
void init_logging();

}  // namespace tarvine::desktop::app
