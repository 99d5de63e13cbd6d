#include "sensors/disk/text.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk::text;
using vorix::util::utf16_to_utf8;
using vorix::util::utf8_to_utf16;

TEST(DiskText, Utf8Validation) {
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC", true},      // 日本
        {"\xF0\x9F\x98\x80", true},              // U+1F600
        {"\xC0\xAF", false},                     // overlong '/'
        {"\xE0\x80\xAF", false},                 // overlong
        {"\xED\xA0\x80", false},                 // a surrogate
        {"\xF4\x90\x80\x80", false},             // above U+10FFFF
        {"\xE6\x97", false},                     // cut off
        {"\x80", false},                         // stray continuation
        {"\xFF", false},
    };
    for (const auto& [s, valid] : cases) EXPECT_EQ(is_valid_utf8(s), valid) << s;
    std::size_t at = 0;
    EXPECT_FALSE(is_valid_utf8("ab\xE6\x97" "c", &at));
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(sanitize_utf8("a\xE6\x97" "c\xFF"), "a\xEF\xBF\xBD" "c\xEF\xBF\xBD");
}

TEST(DiskText, Utf16Conversions) {
    EXPECT_EQ(utf16_to_utf8(u"C:\\日本\U0001F600"), "C:\\\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(utf8_to_utf16("\\\\.\\PhysicalDrive0"), u"\\\\.\\PhysicalDrive0");
    EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(ascii_upper("vid_174c é"), "VID_174C é");
    EXPECT_EQ(ascii_lower("OneDrive É"), "onedrive É");
}
