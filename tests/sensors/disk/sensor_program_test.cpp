#include "sensors/disk/report_file.h"
#include "sensors/disk/sensor_program.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;

TEST(SensorProgram, CommandLine) {
    struct Case {
        std::vector<std::u16string> args;
        std::optional<std::u16string> path;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{u"--ipc"}, std::nullopt},  // no path after it
        {{u"--ipc", u"C:\\T\\a.json"}, u"C:\\T\\a.json"},
        {{u"--ipc", u"a.json", u"--ipc", u"b.json"}, u"b.json"},  // the later pair wins
        {{u"--ipc", u"a.json", u"--ipc"}, u"a.json"},
        {{u"--IPC", u"a.json"}, std::nullopt},
        {{u"--ipc=a.json"}, std::nullopt},
        {{u"x", u"--ipc", u"--ipc"}, u"--ipc"},
    };
    for (const auto& c : cases) {
        const auto parsed = sensor_program::parse_arguments(c.args);
        EXPECT_TRUE(parsed.valid);
        EXPECT_EQ(parsed.report_path, c.path);
    }
    EXPECT_FALSE(sensor_program::parse_arguments({u"--ipc", std::u16string(1, char16_t(0xD800))}).valid);
    EXPECT_FALSE(sensor_program::parse_arguments({std::u16string(1, char16_t(0xDC00))}).valid);
    EXPECT_TRUE(sensor_program::parse_arguments({u"\U0001F600"}).valid);
}

TEST(ReportFile, OnlyEntriesDirectlyInsideTheFolder) {
    const std::u16string temp = u"C:\\Users\\me\\AppData\\Local\\Temp";
    EXPECT_TRUE(report_file::is_directly_inside(temp, temp + u"\\zeph_disk_health.json"));
    EXPECT_TRUE(report_file::is_directly_inside(temp + u"\\", u"c:/users/ME/appdata/local/temp/x.json"));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp + u"\\"));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp + u"\\sub\\x.json"));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp + u"2\\x.json"));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp + u"\\x.json:stream"));
    EXPECT_FALSE(report_file::is_directly_inside(temp, temp + u"\\.."));
    EXPECT_FALSE(report_file::is_directly_inside(temp, u"C:\\Windows\\x.json"));
    EXPECT_FALSE(report_file::is_directly_inside(u"", u"\\x.json"));
}
