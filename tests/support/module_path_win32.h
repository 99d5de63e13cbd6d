// Paths beside the running test executable, for Windows tests.
#pragma once

#include <windows.h>

#include <string>

namespace vorix::testing {

inline std::wstring module_path() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The helper child program built beside the test executable.
inline std::wstring test_child_path() {
    std::wstring folder = module_path();
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + L"vorix_test_child.exe";
}

}  // namespace vorix::testing
