#pragma once

#include "tarvine/cloud/download_cache.hpp"

namespace tarvine::desktop::engine_session {

using DownloadCache = cloud::DownloadCache;

}  // namespace tarvine::desktop::engine_session
