#include <gtest/gtest.h>

#include <string>

#include "tarvine/models/unicode_case.hpp"

using namespace tarvine::models;

TEST(UnicodeCase, FullMappings) {
    struct Case {
        std::string in;
        std::string upper;
        std::string lower;
        std::string title;
    };
    const Case cases[] = {
        {"hello  WORLD", "HELLO  WORLD", "hello  world", "Hello  World"},
        // One character becomes two.
        {"straße", "STRASSE", "straße", "Straße"},
        {"rock-n-roll", "ROCK-N-ROLL", "rock-n-roll", "Rock-n-roll"},
        // A lone "ß" at a word start takes its full title mapping in upper form.
        {"ßa", "SSA", "ßa", "SSa"},
        // Non-breaking space and tab are white space and start new words.
        {"a\u00a0b\tc", "A\u00a0B\tC", "a\u00a0b\tc", "A\u00a0B\tC"},
        {"ΟΔΟΣ", "ΟΔΟΣ", "οδος", "Οδοσ"},
        {"", "", "", ""},
        // Characters outside the BMP pass through the UTF-16 round trip.
        {"𐐨x", "𐐀X", "𐐨x", "𐐀x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode_upper(c.in), c.upper) << c.in;
        EXPECT_EQ(unicode_lower(c.in), c.lower) << c.in;
        EXPECT_EQ(unicode_title_words(c.in), c.title) << c.in;
    }
}

TEST(UnicodeCase, Blank) {
    EXPECT_TRUE(unicode_is_blank(""));
    EXPECT_TRUE(unicode_is_blank("   "));
    EXPECT_TRUE(unicode_is_blank("\t\u00a0\u2003\n"));
    EXPECT_FALSE(unicode_is_blank(" a "));
    // An invalid byte is not white space.
    EXPECT_FALSE(unicode_is_blank(std::string(" \xff ")));
}
