#include "tarvine/compositor/lut.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::compositor {

std::string LutError::message() const {
    return std::visit(
        overloaded{
            [](const MissingSize&) -> std::string { return "missing LUT_3D_SIZE (1D LUTs are not supported)"; },
            [](const InvalidSize& e) {
                return fmt::format("invalid LUT_3D_SIZE {} (expected 2..={})", e.size, lut::kMaxSize);
            },
            [](const BadLine& e) { return fmt::format("line {}: {}", e.line, e.message); },
            [](const RowCount& e) { return fmt::format("expected {} data rows, found {}", e.expected, e.found); },
        },
        value);
}

namespace lut {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(s.substr(start, i - start));
        }
    }
    return out;
}

// A whole token as a finite 32-bit float; a leading "+" is allowed.
std::optional<float> finite_float(std::string_view t) {
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
            return std::nullopt;
        }
    }
    float v = 0.0F;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::uint32_t> decimal_u32(std::string_view t) {
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return v;
}

LutError bad_line(std::string message, std::uint64_t line) {
    return LutError{LutError::BadLine{std::move(message), line}};
}

}  // namespace

std::expected<LutData, LutError> parse_cube(std::string_view text) {
    LutData out;
    std::optional<std::uint32_t> size;
    std::uint64_t rows = 0;
    std::uint64_t line_no = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line_no;
        line = trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string_view> tok = tokens(line);
        const std::string_view key = tok.front();
        if (key == "TITLE") {
            continue;
        }
        if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
            std::array<float, 3> v{};
            for (std::size_t i = 0; i < 3; ++i) {
                const auto f = i + 1 < tok.size() ? finite_float(tok[i + 1]) : std::nullopt;
                if (!f) {
                    return std::unexpected(bad_line(fmt::format("unreadable {}", key), line_no));
                }
                v[i] = *f;
            }
            (key == "DOMAIN_MIN" ? out.domain_min : out.domain_max) = v;
            continue;
        }
        if (key == "LUT_3D_SIZE") {
            const auto n = tok.size() > 1 ? decimal_u32(tok[1]) : std::nullopt;
            if (!n) {
                return std::unexpected(bad_line("unreadable LUT_3D_SIZE", line_no));
            }
            if (*n < 2 || *n > kMaxSize) {
                return std::unexpected(LutError{LutError::InvalidSize{*n}});
            }
            size = *n;
            out.values.reserve(std::size_t{*n} * *n * *n * 3);
            continue;
        }
        if (key == "LUT_1D_SIZE") {
            return std::unexpected(LutError{LutError::MissingSize{}});
        }
        if (rows == kMaxRows) {
            const std::uint64_t expected = size ? std::uint64_t{*size} * *size * *size : kMaxRows;
            return std::unexpected(LutError{LutError::RowCount{expected, rows + 1}});
        }
        std::array<float, 3> v{};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto f = i < tok.size() ? finite_float(tok[i]) : std::nullopt;
            if (!f) {
                return std::unexpected(bad_line("expected three numbers", line_no));
            }
            v[i] = *f;
        }
        if (tok.size() > 3) {
            return std::unexpected(bad_line("expected exactly three numbers", line_no));
        }
        out.values.insert(out.values.end(), v.begin(), v.end());
        ++rows;
    }
    if (!size) {
        return std::unexpected(LutError{LutError::MissingSize{}});
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (!(out.domain_min[axis] < out.domain_max[axis])) {
            return std::unexpected(bad_line(fmt::format("domain axis {} is empty ({} >= {})", axis,
                                                        out.domain_min[axis], out.domain_max[axis]),
                                            0));
        }
    }
    const std::uint64_t expected = std::uint64_t{*size} * *size * *size;
    if (rows != expected) {
        return std::unexpected(LutError{LutError::RowCount{expected, rows}});
    }
    out.size = *size;
    return out;
}

std::vector<std::uint8_t> texels(const LutData& table) {
    const std::size_t rows = table.values.size() / 3;
    std::vector<std::uint8_t> out(rows * 4);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
    };
    for (std::size_t r = 0; r < rows; ++r) {
        out[r * 4 + 0] = byte(table.values[r * 3 + 0]);
        out[r * 4 + 1] = byte(table.values[r * 3 + 1]);
        out[r * 4 + 2] = byte(table.values[r * 3 + 2]);
        out[r * 4 + 3] = 255;
    }
    return out;
}

}  // namespace lut
}  // namespace tarvine::compositor
