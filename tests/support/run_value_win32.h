// The auto-start Run value of the test prefix's registry, cleared around each test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

namespace vorix::testing {

inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValue = L"Zeph_Widget";

// A value left behind would start the test program with the next Wine session.
class ClearedRunValue : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue); }
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue); }
};

}  // namespace vorix::testing
