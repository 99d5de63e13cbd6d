#include <gtest/gtest.h>

#include "util/system_error.h"
#include "util/utf16.h"

using namespace vorix::util;

TEST(Utf16, DecodesWithReplacementForBrokenSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"GeForce", "GeForce"},
        {u"ヴォリックス", "ヴォリックス"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},        // pair
        {u"a\xD83D" u"b", "a\xEF\xBF\xBD" "b"},       // lone high
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // low before high: two faults
        {u"end\xD83D", "end\xEF\xBF\xBD"},
        {u"\u00E9\u0800", "\xC3\xA9\xE0\xA0\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16_to_utf8(c.in), c.out);
}

TEST(Utf16, FixedBuffersAndWhiteSpace) {
    const std::u16string buffer = std::u16string(u"Name\0junk", 9);
    EXPECT_EQ(until_nul(buffer), u"Name");
    EXPECT_EQ(until_nul(u"whole"), u"whole");
    EXPECT_EQ(until_nul(std::u16string(3, u'\0')), u"");
    EXPECT_EQ(trim_whitespace(u" \t\r\n\u00A0\u3000Name X\u2003 "), u"Name X");
    EXPECT_EQ(trim_whitespace(u"   "), u"");
}

TEST(SystemError, Texts) {
    EXPECT_EQ(hresult_from_win32(5), 0x80070005u);
    EXPECT_EQ(hresult_from_win32(1223), 0x800704C7u);
    EXPECT_EQ(hresult_from_win32(0), 0u);
    EXPECT_EQ(hresult_from_win32(0x887A0004u), 0x887A0004u);  // already an HRESULT
    EXPECT_EQ(format_system_error(0x80070005u, "Access is denied.\r\n"), "Access is denied. (0x80070005)");
    EXPECT_EQ(format_system_error(0x80004005u, ""), "(0x80004005)");
    EXPECT_EQ(win32_error_text(1223), "WIN32_ERROR(1223)");
}

TEST(SystemError, EachKindKeepsItsOwnShape) {
    EXPECT_EQ(format_os_error(5, "Access is denied.\r\n"), "Access is denied. (os error 5)");
    EXPECT_EQ(format_os_error(1234567, ""), "Unknown error (os error 1234567)");
    EXPECT_EQ(failed_call_text("CreateProcessW", 2), "CreateProcessW failed: WIN32_ERROR(2)");
    EXPECT_EQ(hresult_code_text(0x887A0005u), "HRESULT 0x887A0005");
    EXPECT_EQ(error_number_text(1400), "error 1400");
}

TEST(Utf8, TruncateCutsBeforeAWholeCharacter) {
    using vorix::util::truncate_utf8;
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},            // é would be cut in half
        {"\xE2\x97\x86x", 3, "\xE2\x97\x86"},
        {"\xE2\x97\x86x", 2, ""},
        {"a\xFF" "b", 10, "a\xEF\xBF\xBD" "b"},  // a stray byte becomes U+FFFD first
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate_utf8(c.text, c.max), c.expected) << c.text << " " << c.max;
}
