#include "platform/windows/auto_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_lines.h"

using namespace vorix::platform::windows::auto_start;

namespace {

// Registry fake that records the calls made on it.
struct FakeRunKey {
    std::uint32_t open_error = 0;
    std::optional<std::u16string> exe = u"C:\\Program Files\\Vorix\\vorix_system_monitor.exe";
    std::uint32_t write_error = 0;
    std::uint32_t delete_error = 0;
    std::vector<std::string> calls;
    std::vector<std::u16string> written;

    RunKeyApi api() {
        RunKeyApi a;
        a.open = [this] { calls.push_back("open"); return open_error; };
        a.exe_path = [this](std::string& error) {
            calls.push_back("exe_path");
            if (!exe) error = "The path could not be had (0x80070005)";
            return exe;
        };
        a.set_value = [this](std::u16string_view data) {
            calls.push_back("set");
            written.emplace_back(data);
            return write_error;
        };
        a.delete_value = [this] {
            calls.push_back("delete");
            return delete_error;
        };
        a.close = [this] { calls.push_back("close"); };
        return a;
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(AutoStart, StepsAndErrorTexts) {
    struct Case {
        const char* what;
        bool enable;
        std::uint32_t open_error;
        bool exe_found;
        std::uint32_t write_error;  // of the write, or of the removal when disabling
        std::optional<std::string> result;
        Calls calls;
    };
    const Case cases[] = {
        {"enable", true, 0, true, 0, std::nullopt, {"open", "exe_path", "set", "close"}},
        {"disable", false, 0, true, 0, std::nullopt, {"open", "delete", "close"}},
        {"key cannot be opened", true, 5, true, 0, "Failed to open registry key: WIN32_ERROR(5)", {"open"}},
        {"key cannot be opened to disable", false, 2, true, 0, "Failed to open registry key: WIN32_ERROR(2)", {"open"}},
        {"path unknown", true, 0, false, 0, "The path could not be had (0x80070005)", {"open", "exe_path", "close"}},
        {"write fails", true, 0, true, 5, "Registry operation failed: WIN32_ERROR(5)",
         {"open", "exe_path", "set", "close"}},
        // Windows would still start the program: the switch-off has failed.
        {"removal fails", false, 0, true, 5, "Registry operation failed: WIN32_ERROR(5)", {"open", "delete", "close"}},
        {"no value to remove", false, 0, true, 2, std::nullopt, {"open", "delete", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRunKey fake;
        fake.open_error = c.open_error;
        if (!c.exe_found) fake.exe.reset();
        (c.enable ? fake.write_error : fake.delete_error) = c.write_error;
        vorix::testing::LogLines log;
        EXPECT_EQ(set_auto_start_with(c.enable, fake.api()), c.result);
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(AutoStart, WritesTheQuotedPathUnchanged) {
    FakeRunKey fake;
    // Spaces, Japanese and even a lone surrogate (a legal NTFS name) go in as they are.
    fake.exe = u"C:\\Users\\山田 太郎\\ツール\\vorix \xD83D.exe";
    ASSERT_EQ(set_auto_start_with(true, fake.api()), std::nullopt);
    ASSERT_EQ(set_auto_start_with(true, fake.api()), std::nullopt);  // twice: the same value again
    ASSERT_EQ(fake.written.size(), 2u);
    EXPECT_EQ(fake.written[0], u"\"C:\\Users\\山田 太郎\\ツール\\vorix \xD83D.exe\"");
    EXPECT_EQ(fake.written[1], fake.written[0]);
    EXPECT_EQ(run_command(u""), u"\"\"");
}
