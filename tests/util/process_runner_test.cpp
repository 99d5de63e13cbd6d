#include "util/powershell.h"
#include "util/process_runner.h"
#include "util/utf16.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorix::util {
namespace {


TEST(CommandLine, ArgumentsAreQuotedForTheRuntimeParser) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    const Case cases[] = {
        {"-NoProfile", "-NoProfile"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path with space\\", "\"C:\\path with space\\\\\""},  // trailing backslash doubled
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},                          // backslashes before a quote doubled
        {"C:\\plain\\path", "C:\\plain\\path"},                      // no quoting needed, kept as is
        {"tab\there", "\"tab\there\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_argument(c.argument), c.quoted) << c.argument;

    EXPECT_EQ(build_command_line("C:\\Program Files\\x.exe", {"a b", "c"}), "\"C:\\Program Files\\x.exe\" \"a b\" c");
}

TEST(PowerShellRequest, ScriptTravelsAsBase64OfUtf16) {
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(encode_powershell_command("dir"), "ZABpAHIA");
    EXPECT_EQ(encode_powershell_command("\xE6\xB8\xA9"), "KW4=");  // U+6E29 as 29 6E

    const ProcessRequest request = powershell_request("C:\\ps.exe", "Get-Date; 'x y'", std::chrono::seconds(4));
    EXPECT_EQ(request.program, "C:\\ps.exe");
    // The module path is narrowed to the system's own modules before the script runs.
    EXPECT_THAT(request.arguments,
                ::testing::ElementsAre("-NoProfile", "-NonInteractive", "-EncodedCommand",
                                       encode_powershell_command("$env:PSModulePath = \"$PSHOME\\Modules\"\n"
                                                                 "Get-Date; 'x y'")));
    EXPECT_EQ(request.time_limit, std::chrono::seconds(4));
    EXPECT_EQ(powershell_request("p", "s").time_limit, std::chrono::seconds(10));
}

TEST(TextConversion, InvalidSequencesBecomeReplacementCharacters) {
    EXPECT_EQ(utf8_to_utf16("a\xC3\xA9\xF0\x9F\x9A\x80"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE80}));
    EXPECT_EQ(utf8_to_utf16("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
    EXPECT_EQ(utf8_to_utf16("\xC3"), std::u16string(1, 0xFFFD));           // cut short
    EXPECT_EQ(utf8_to_utf16("\xC0\xAF"), std::u16string(1, 0xFFFD));       // overlong
    EXPECT_EQ(utf8_to_utf16("\xED\xA0\x80"), std::u16string(1, 0xFFFD));   // encoded surrogate
    EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE80}), "\xF0\x9F\x9A\x80");
    EXPECT_EQ(utf16_to_utf8(std::u16string{0xDE80, u'x', 0xD83D}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(ChildEnvironment, OnlyTheSystemsOwnFoldersInSortedOrder) {
    const auto entries = minimal_child_environment("C:\\Windows", "C:\\Windows\\System32");
    EXPECT_THAT(entries,
                ::testing::ElementsAre(
                    "ComSpec=C:\\Windows\\System32\\cmd.exe",
                    "PATH=C:\\Windows\\System32;C:\\Windows;C:\\Windows\\System32\\Wbem;"
                    "C:\\Windows\\System32\\WindowsPowerShell\\v1.0",
                    "PSModulePath=C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\Modules", "SystemDrive=C:",
                    "SystemRoot=C:\\Windows", "TEMP=C:\\Windows\\Temp", "windir=C:\\Windows"));
    // NUL after each entry and one more at the end; an empty list is still a valid block.
    EXPECT_EQ(environment_block({"A=1", "B=ü"}), std::u16string(u"A=1\0B=\u00FC\0\0", 9));
    EXPECT_EQ(environment_block({}), std::u16string(2, u'\0'));
}

TEST(OutputPipes, OnlyTheUserAndWhenElevatedOnlyAtHighIntegrity) {
    EXPECT_EQ(output_pipe_sddl("S-1-5-21-1-2-3-1001", false), "D:P(A;;GA;;;S-1-5-21-1-2-3-1001)");
    EXPECT_EQ(output_pipe_sddl("S-1-5-21-1-2-3-1001", true), "D:P(A;;GA;;;S-1-5-21-1-2-3-1001)S:(ML;;NW;;;HI)");
}

}  // namespace
}  // namespace vorix::util
