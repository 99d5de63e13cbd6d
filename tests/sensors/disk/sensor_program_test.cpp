#include "sensors/disk/report_pipe.h"
#include "sensors/disk/sensor_program.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;

namespace {
const std::u16string kPipe = u"\\\\.\\pipe\\vorix-disk-report-0123456789abcdef0123456789abcdef";
const std::u16string kOther = u"\\\\.\\pipe\\other";
}  // namespace

TEST(SensorProgram, CommandLine) {
    struct Case {
        std::vector<std::u16string> args;
        bool valid;
        std::optional<std::u16string> pipe;
    };
    const Case cases[] = {
        {{}, true, std::nullopt},
        {{u"--ipc"}, true, std::nullopt},  // no name after it
        {{u"--ipc", kPipe}, true, kPipe},
        {{u"--ipc", kOther, u"--ipc", kPipe}, true, kPipe},  // the later pair wins
        {{u"--ipc", kPipe, u"--ipc"}, true, kPipe},
        {{u"--IPC", kPipe}, true, std::nullopt},
        {{u"--ipc=" + kPipe}, true, std::nullopt},
        {{u"unrelated", u"--ipc", kPipe}, true, kPipe},
        // Any value that is no local pipe name refuses the whole command line, used or not.
        {{u"--ipc", u"C:\\Users\\me\\AppData\\Local\\Temp\\zeph_disk_health.json"}, false, std::nullopt},
        {{u"--ipc", u"C:\\T\\a.json", u"--ipc", kPipe}, false, std::nullopt},
        {{u"--ipc", kPipe, u"--ipc", u"a.json"}, false, std::nullopt},
        {{u"x", u"--ipc", u"--ipc"}, false, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const auto parsed = sensor_program::parse_arguments(c.args);
        EXPECT_EQ(parsed.valid, c.valid);
        EXPECT_EQ(parsed.pipe_name, c.pipe);
    }
    EXPECT_FALSE(sensor_program::parse_arguments({u"--ipc", std::u16string(1, char16_t(0xD800))}).valid);
    EXPECT_FALSE(sensor_program::parse_arguments({std::u16string(1, char16_t(0xDC00))}).valid);
    EXPECT_TRUE(sensor_program::parse_arguments({u"\U0001F600"}).valid);
}

TEST(ReportPipe, OnlyPlainLocalPipeNames) {
    const std::u16string longest_name(report_pipe::kMaxPipeNameLength - report_pipe::kLocalPipePrefix.size(), u'a');
    struct Case {
        std::u16string name;
        bool accepted;
    };
    const Case cases[] = {
        {kPipe, true},
        {u"\\\\.\\pipe\\a", true},
        {u"\\\\.\\pipe\\Vorix_Report.v2", true},
        {u"\\\\.\\pipe\\" + longest_name, true},
        {u"\\\\.\\pipe\\" + longest_name + u"a", false},  // over the system's limit
        {u"", false},
        {u"\\\\.\\pipe\\", false},  // the pipe namespace itself
        {u"\\\\.\\PIPE\\a", false},
        {u"C:\\Windows\\System32\\drivers\\etc\\hosts", false},
        {u"C:/Users/me/AppData/Local/Temp/zeph_disk_health.json", false},
        {u"zeph_disk_health.json", false},
        {u"..\\..\\Windows\\x.json", false},
        {u"\\\\?\\C:\\x.json", false},
        {u"\\\\?\\pipe\\a", false},
        {u"\\\\server\\pipe\\a", false},
        {u"\\\\.\\C:\\x.json", false},
        {u"\\\\.\\PhysicalDrive0", false},
        {u"\\\\.\\pipe\\..\\C:\\Windows\\x.json", false},
        {u"\\\\.\\pipe\\a\\..\\..\\C:\\x", false},
        {u"\\\\.\\pipe\\..", false},
        {u"\\\\.\\pipe\\.", false},
        {u"\\\\.\\pipe\\a..b", false},
        {u"\\\\.\\pipe\\a.", false},  // the system drops a trailing dot
        {u"\\\\.\\pipe\\a\\b", false},
        {u"\\\\.\\pipe\\a/b", false},
        {u"\\\\.\\pipe\\a:b", false},
        {u"\\\\.\\pipe\\a b", false},
        {std::u16string(u"\\\\.\\pipe\\a\0b", 12), false},
        {u"\\\\.\\pipe\\\u00e9", false},
        {u" \\\\.\\pipe\\a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(report_pipe::is_local_pipe_name(c.name), c.accepted);
    }
}
