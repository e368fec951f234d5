#pragma once

#include <cstddef>
#include <string>

namespace tarvine::net {
class HttpResponse;
}

namespace tarvine::ai {

// An error body is read this far at most: a bad or hostile server cannot make
// the client hold more of it than the few hundred bytes that are shown.
inline constexpr std::size_t error_body_read_limit = 64 * 1024;

// The body of a refused request as the text a ProviderError shows: cut at the
// largest character boundary at or below `keep_bytes` and followed by "…"
// when longer; "<unreadable error body>" when it cannot be read or is not
// UTF-8.
[[nodiscard]] std::string read_error_body(net::HttpResponse& response, std::size_t keep_bytes);

}  // namespace tarvine::ai
