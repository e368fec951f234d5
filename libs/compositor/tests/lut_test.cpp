#include "tarvine/compositor/lut.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarvine::compositor {
namespace {

std::string identity2() {
    return "LUT_3D_SIZE 2\n"
           "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
}

TEST(ParseCube, AcceptsCommentsTitlesBlankLinesAndWindowsEndings) {
    const std::string text =
        "# made by hand\r\nTITLE \"x\"\r\n\r\n  DOMAIN_MIN 0 0 0 extra\r\nLUT_3D_SIZE +2\r\n"
        "0 0 0\r\n1.7 0 0\r\n# mid\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n-0.2 1 1";
    const auto table = lut::parse_cube(text);
    ASSERT_TRUE(table.has_value()) << table.error().message();
    EXPECT_EQ(table->size, 2U);
    ASSERT_EQ(table->values.size(), 24U);
    EXPECT_FLOAT_EQ(table->values[3], 1.7F);  // kept as read, clamped only on upload
    EXPECT_FLOAT_EQ(table->values[21], -0.2F);
    const auto t = lut::texels(*table);
    ASSERT_EQ(t.size(), 32U);
    EXPECT_EQ(t[4], 255);   // 1.7
    EXPECT_EQ(t[28], 0);    // -0.2
    EXPECT_EQ(t[31], 255);  // alpha
}

TEST(ParseCube, RowsBeforeTheSizeLineAndDomains) {
    const auto table = lut::parse_cube(
        "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 2\n");
    ASSERT_TRUE(table.has_value()) << table.error().message();
    EXPECT_EQ(table->domain_max, (std::array<float, 3>{2.0F, 2.0F, 2.0F}));
}

TEST(ParseCube, ErrorsAndTheirMessages) {
    struct Case {
        std::string text;
        LutError error;
        std::string message;
    };
    const std::string six_rows = "0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
    const Case cases[] = {
        {"", {LutError::MissingSize{}}, "missing LUT_3D_SIZE (1D LUTs are not supported)"},
        {"LUT_1D_SIZE 4\n0 0 0\n", {LutError::MissingSize{}}, "missing LUT_3D_SIZE (1D LUTs are not supported)"},
        {"LUT_3D_SIZE 1\n", {LutError::InvalidSize{1}}, "invalid LUT_3D_SIZE 1 (expected 2..=65)"},
        {"LUT_3D_SIZE 66\n", {LutError::InvalidSize{66}}, "invalid LUT_3D_SIZE 66 (expected 2..=65)"},
        {"LUT_3D_SIZE two\n", {LutError::BadLine{"unreadable LUT_3D_SIZE", 1}}, "line 1: unreadable LUT_3D_SIZE"},
        {"\nLUT_3D_SIZE -2\n", {LutError::BadLine{"unreadable LUT_3D_SIZE", 2}}, "line 2: unreadable LUT_3D_SIZE"},
        {"LUT_3D_SIZE\n", {LutError::BadLine{"unreadable LUT_3D_SIZE", 1}}, "line 1: unreadable LUT_3D_SIZE"},
        {"DOMAIN_MIN 0 0\n", {LutError::BadLine{"unreadable DOMAIN_MIN", 1}}, "line 1: unreadable DOMAIN_MIN"},
        {"DOMAIN_MAX 1 inf 1\n", {LutError::BadLine{"unreadable DOMAIN_MAX", 1}}, "line 1: unreadable DOMAIN_MAX"},
        {"LUT_3D_SIZE 2\n" + six_rows.substr(0, 30) + "0 0\n",
         {LutError::BadLine{"expected three numbers", 7}}, "line 7: expected three numbers"},
        {"LUT_3D_SIZE 2\n" + six_rows.substr(0, 30) + "0 0 0 0\n",
         {LutError::BadLine{"expected exactly three numbers", 7}}, "line 7: expected exactly three numbers"},
        {"LUT_3D_SIZE 2\n0 nan 0\n", {LutError::BadLine{"expected three numbers", 2}}, "line 2: expected three numbers"},
        {"lut_3d_size 2\n", {LutError::BadLine{"expected three numbers", 1}}, "line 1: expected three numbers"},
        {"DOMAIN_MIN 0 0 1\n" + identity2(),
         {LutError::BadLine{"domain axis 2 is empty (1 >= 1)", 0}}, "line 0: domain axis 2 is empty (1 >= 1)"},
        {"LUT_3D_SIZE 2\n" + six_rows + "0 0 0\n", {LutError::RowCount{8, 7}}, "expected 8 data rows, found 7"},
        {"LUT_3D_SIZE 65\n", {LutError::RowCount{274625, 0}}, "expected 274625 data rows, found 0"},
    };
    for (const Case& c : cases) {
        const auto r = lut::parse_cube(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(ParseCube, StopsAtTheFirstRowBeyondTheLargestTable) {
    std::string text = "LUT_3D_SIZE 2\n";
    for (std::uint64_t i = 0; i <= lut::kMaxRows + 5; ++i) {
        text += "0 0 0\n";
    }
    const auto r = lut::parse_cube(text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (LutError{LutError::RowCount{8, 274626}}));
}

}  // namespace
}  // namespace tarvine::compositor
