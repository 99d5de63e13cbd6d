#include "sensors/disk/report_pipe.h"
#include "sensors/disk/sensor_program.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;

namespace {
const std::u16string kPipe = u"\\\\.\\pipe\\vorix-disk-report-0123456789abcdef0123456789abcdef";
const std::u16string kEarlier = u"\\\\.\\pipe\\vorix-disk-report-ffffffffffffffffffffffffffffffff";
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
        {{u"--ipc", kEarlier, u"--ipc", kPipe}, true, kPipe},  // the later pair wins
        {{u"--ipc", kPipe, u"--ipc"}, true, kPipe},
        {{u"--IPC", kPipe}, true, std::nullopt},
        {{u"--ipc=" + kPipe}, true, std::nullopt},
        {{u"unrelated", u"--ipc", kPipe}, true, kPipe},
        // Any value that is no report pipe name refuses the whole command line, used or not.
        {{u"--ipc", u"C:\\Users\\me\\AppData\\Local\\Temp\\zeph_disk_health.json"}, false, std::nullopt},
        {{u"--ipc", u"C:\\T\\a.json", u"--ipc", kPipe}, false, std::nullopt},
        {{u"--ipc", kPipe, u"--ipc", u"a.json"}, false, std::nullopt},
        {{u"x", u"--ipc", u"--ipc"}, false, std::nullopt},
        // Another pipe, however plain its name, is not the one the main program made.
        {{u"--ipc", u"\\\\.\\pipe\\other"}, false, std::nullopt},
        {{u"--ipc", kPipe, u"--ipc", u"\\\\.\\pipe\\other"}, false, std::nullopt},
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

TEST(ReportPipe, OnlyTheNameFormTheMainProgramMakes) {
    const std::u16string pipe = u"\\\\.\\pipe\\";
    const std::u16string stem = pipe + u"vorix-disk-report-";
    const std::u16string hex = u"0123456789abcdef0123456789abcdef";
    struct Case {
        std::u16string name;
        bool accepted;
    };
    const Case cases[] = {
        {kPipe, true},
        {kEarlier, true},
        {stem + u"00000000000000000000000000000000", true},
        {stem + hex.substr(1), false},  // 31 digits
        {stem + hex + u"0", false},     // 33 digits
        {stem + u"0123456789ABCDEF0123456789abcdef", false},  // upper case is not what is made
        {stem + u"0123456789abcdeg0123456789abcdef", false},
        {stem + hex.substr(1) + u".", false},
        {stem + hex.substr(2) + u"\\..", false},
        {stem + hex + u"\\..\\..\\C:\\x.json", false},
        {stem, false},
        {pipe + u"vorix-disk-report" + hex, false},  // no '-' before the digits
        {pipe + u"vorix-disk-report_" + hex, false},
        {pipe + u"vorix-run-" + hex, false},  // another of this program's pipes
        {pipe + u"Vorix-Disk-Report-" + hex, false},
        {pipe + u"a", false},
        {pipe + u"other", false},
        {u"", false},
        {pipe, false},
        {u"\\\\.\\PIPE\\vorix-disk-report-" + hex, false},
        {u"\\\\?\\pipe\\vorix-disk-report-" + hex, false},
        {u"\\\\server\\pipe\\vorix-disk-report-" + hex, false},
        {u"\\\\.\\pipe\\..\\C:\\vorix-disk-report-" + hex, false},
        {u"C:\\Windows\\System32\\drivers\\etc\\hosts", false},
        {u"zeph_disk_health.json", false},
        {u"\\\\.\\PhysicalDrive0", false},
        {u" " + kPipe, false},
        {kPipe + u" ", false},
        {kPipe + std::u16string(1, u'\0'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(report_pipe::is_report_pipe_name(c.name), c.accepted);
    }
}
