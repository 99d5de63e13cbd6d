// A child program for the process-runner tests. Its first argument picks what it does:
//   lines N          N lines on stdout, one on stderr, exit 0
//   exit CODE        exit with that code
//   sleep MS         sleep, then exit 0
//   flood BYTES      that many bytes on stdout and on stderr, interleaved
//   args A B ...     each argument on its own line, as received
//   orphan MS PATH   start PATH sleep MS with our output handles, then exit 0 at once
//   env              the working folder, then each environment entry, one per line
//   hold PATH NAME   open PATH without sharing, set the event NAME_held, and keep the file open
//                    until the event NAME_release is set
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"lines" && argc >= 3) {
        const int n = _wtoi(argv[2]);
        for (int i = 1; i <= n; ++i) std::printf("line %d\n", i);
        std::fprintf(stderr, "a warning\n");
        return 0;
    }
    if (mode == L"exit" && argc >= 3) return _wtoi(argv[2]);
    if (mode == L"sleep" && argc >= 3) {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])));
        return 0;
    }
    if (mode == L"flood" && argc >= 3) {
        const long total = _wtol(argv[2]);
        std::string chunk(4096, 'x');
        for (long written = 0; written < total; written += static_cast<long>(chunk.size())) {
            std::fwrite(chunk.data(), 1, chunk.size(), stdout);
            std::fwrite(chunk.data(), 1, chunk.size(), stderr);
        }
        return 0;
    }
    if (mode == L"env") {
        const auto print = [](const wchar_t* text) {
            char utf8[4096] = {};
            WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
            std::printf("%s\n", utf8);
        };
        wchar_t folder[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, folder);
        print(folder);
        wchar_t* block = GetEnvironmentStringsW();
        for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) print(entry);
        FreeEnvironmentStringsW(block);
        return 0;
    }
    if (mode == L"hold" && argc >= 4) {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 3;
        const std::wstring name = argv[3];
        HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"_held").c_str());
        HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, (name + L"_release").c_str());
        if (held) SetEvent(held);
        const DWORD waited = release ? WaitForSingleObject(release, 60000) : WAIT_FAILED;
        CloseHandle(file);
        if (held) CloseHandle(held);
        if (release) CloseHandle(release);
        return waited == WAIT_OBJECT_0 ? 0 : 4;
    }
    if (mode == L"args") {
        for (int i = 2; i < argc; ++i) {
            char utf8[1024] = {};
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8, sizeof(utf8), nullptr, nullptr);
            std::printf("[%s]\n", utf8);
        }
        return 0;
    }
    if (mode == L"orphan" && argc >= 4) {
        std::wstring line = L"\"" + std::wstring(argv[3]) + L"\" sleep " + argv[2];
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(argv[3], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
            return 3;
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        std::printf("started\n");
        return 0;
    }
    return 2;
}
