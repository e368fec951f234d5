#include "tarvine/models/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tarvine::models {

namespace {

std::string to_utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Appends the full mapping of one code point. Full mappings expand to at
// most three code points, so a small stack buffer always suffices.
void append_mapped(icu::UnicodeString& out, UChar32 c, bool upper) {
    UChar src[2];
    int32_t len = 0;
    UBool error = false;
    U16_APPEND(src, len, 2, c, error);
    UChar dst[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = upper ? u_strToUpper(dst, 16, src, len, "", &status)
                            : u_strToLower(dst, 16, src, len, "", &status);
    if (U_FAILURE(status) || error) {
        out.append(c);
        return;
    }
    out.append(dst, n);
}

}  // namespace

std::string unicode_upper(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return to_utf8(s.toUpper(icu::Locale::getRoot()));
}

std::string unicode_lower(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return to_utf8(s.toLower(icu::Locale::getRoot()));
}

std::string unicode_title_words(std::string_view text) {
    const icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString out;
    bool word_start = true;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            out.append(c);
            word_start = true;
            continue;
        }
        append_mapped(out, c, word_start);
        word_start = false;
    }
    return to_utf8(out);
}

bool unicode_is_blank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarvine::models
