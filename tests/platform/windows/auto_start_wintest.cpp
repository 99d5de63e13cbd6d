// The Run value against the registry of the test prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/auto_start.h"
#include "support/module_path_win32.h"
#include "support/run_value_win32.h"

using namespace vorix::platform::windows::auto_start;
using vorix::testing::module_path;

namespace {

struct RunValue {
    LSTATUS status;
    DWORD type;
    DWORD bytes;
    std::wstring text;
};

RunValue read_run_value() {
    RunValue v{};
    wchar_t buffer[2048] = {};
    DWORD bytes = sizeof(buffer);
    v.status = RegGetValueW(HKEY_CURRENT_USER, vorix::testing::kRunKey, vorix::testing::kRunValue, RRF_RT_ANY | RRF_NOEXPAND, &v.type, buffer, &bytes);
    v.bytes = bytes;
    if (v.status == ERROR_SUCCESS) v.text.assign(buffer);
    return v;
}

class RunValueTest : public vorix::testing::ClearedRunValue {};

}  // namespace

TEST_F(RunValueTest, RoundTripOfTheRunningExecutable) {
    ASSERT_EQ(set_auto_start(true), std::nullopt);
    const RunValue v = read_run_value();
    ASSERT_EQ(v.status, ERROR_SUCCESS);
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"\"" + module_path() + L"\"";
    EXPECT_EQ(v.text, expected);
    EXPECT_EQ(v.bytes, (expected.size() + 1) * sizeof(wchar_t));  // NUL included, nothing more

    EXPECT_EQ(set_auto_start(true), std::nullopt);
    EXPECT_EQ(read_run_value().text, expected);

    EXPECT_EQ(set_auto_start(false), std::nullopt);
    EXPECT_EQ(read_run_value().status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(set_auto_start(false), std::nullopt);  // nothing to remove is fine
}

TEST_F(RunValueTest, JapanesePathWithSpacesComesBackExactly) {
    const std::u16string path = u"C:\\Users\\山田 太郎\\デスクトップ\\ヴォリックス モニター\\vorix_system_monitor.exe";
    RunKeyApi api = system_run_key_api();
    api.exe_path = [&](std::string&) { return std::optional<std::u16string>(path); };
    ASSERT_EQ(set_auto_start_with(true, api), std::nullopt);
    const RunValue v = read_run_value();
    ASSERT_EQ(v.status, ERROR_SUCCESS);
    EXPECT_EQ(v.text, L"\"" + std::wstring(path.begin(), path.end()) + L"\"");
}
