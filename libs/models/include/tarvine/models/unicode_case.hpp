#pragma once

#include <string>
#include <string_view>

namespace tarvine::models {

// Full Unicode case mappings of UTF-8 text (a character may map to several:
// "ß" upper-cases to "SS"). Invalid UTF-8 sequences become U+FFFD.
[[nodiscard]] std::string unicode_upper(std::string_view text);
[[nodiscard]] std::string unicode_lower(std::string_view text);

// Every run of characters without the White_Space property gets its first
// character upper-cased and the rest lower-cased; white space is copied as
// it is. Punctuation does not start a new word ("rock-n-roll" ->
// "Rock-n-roll").
[[nodiscard]] std::string unicode_title_words(std::string_view text);

// True when the text is empty or holds only characters with the Unicode
// White_Space property.
[[nodiscard]] bool unicode_is_blank(std::string_view text);

}  // namespace tarvine::models
