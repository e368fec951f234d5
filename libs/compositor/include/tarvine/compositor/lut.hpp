#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvine::compositor {

// A parsed ".cube" 3-D table. Rows are in file order: red varies fastest,
// then green, then blue; row r + N*g + N*N*b is grid point (r, g, b).
struct LutData {
    std::vector<float> values;  // three per row, exactly size^3 rows
    std::uint32_t size = 0;
    std::array<float, 3> domain_min{0.0F, 0.0F, 0.0F};
    std::array<float, 3> domain_max{1.0F, 1.0F, 1.0F};
    bool operator==(const LutData&) const = default;
};

struct LutError {
    struct MissingSize { bool operator==(const MissingSize&) const = default; };
    struct InvalidSize {
        std::uint32_t size = 0;
        bool operator==(const InvalidSize&) const = default;
    };
    struct BadLine {
        std::string message;
        std::uint64_t line = 0;  // 0: found at the end of the text
        bool operator==(const BadLine&) const = default;
    };
    struct RowCount {
        std::uint64_t expected = 0;
        std::uint64_t found = 0;
        bool operator==(const RowCount&) const = default;
    };

    std::variant<MissingSize, InvalidSize, BadLine, RowCount> value;

    [[nodiscard]] std::string message() const;
    bool operator==(const LutError&) const = default;
};

namespace lut {

inline constexpr std::uint32_t kMaxSize = 65;
// A table never holds more rows than the largest size allows; a file that
// goes on is refused at the next row instead of being read to its end.
inline constexpr std::uint64_t kMaxRows = std::uint64_t{kMaxSize} * kMaxSize * kMaxSize;

[[nodiscard]] std::expected<LutData, LutError> parse_cube(std::string_view text);

// One texel per row, channels clamped to 0..1 and rounded to bytes, alpha
// 255; the layout of the N x N x N texture (4*N bytes a row, N rows a slice).
[[nodiscard]] std::vector<std::uint8_t> texels(const LutData& table);

}  // namespace lut
}  // namespace tarvine::compositor
