// Another program of the same user that goes for the SMART probe's pipe before the disk-sensor
// program does. Started by the report pipe tests with the pipe's name and a base name for two
// events that the test creates: <base>_held (set here once the pipe is connected) and
// <base>_release (set by the test once the probe is over).
//   forge NAME BASE FILE    connect, write FILE's bytes as a report, close, exit 0
//   hold NAME BASE          connect and keep the connection until released; exit 0 when the
//                           server has cut it off by then, 5 when it is still usable
//   recreate NAME BASE      connect, close, then until released try to create NAME as a server
//                           of its own; exit 0 when that never worked, 6 when it did
//   deaf NAME BASE          serve NAME itself with no buffer, never read, until released; exit 0
//                           when a client connected and nothing arrived, 7 when bytes arrived,
//                           8 when no client connected, 9 when NAME could not be created
// Exit 3: the pipe could not be connected within ten seconds; 2: a bad command line.
#include <windows.h>

#include <string>

namespace {

HANDLE connect(const wchar_t* name) {
    const ULONGLONG until = GetTickCount64() + 10000;
    for (;;) {
        HANDLE pipe = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        if (GetLastError() != ERROR_PIPE_BUSY || GetTickCount64() > until) return INVALID_HANDLE_VALUE;
        Sleep(1);
    }
}

class Events {
public:
    explicit Events(const std::wstring& base)
        : held_(OpenEventW(EVENT_MODIFY_STATE, FALSE, (base + L"_held").c_str())),
          release_(OpenEventW(SYNCHRONIZE, FALSE, (base + L"_release").c_str())) {}
    ~Events() {
        if (held_) CloseHandle(held_);
        if (release_) CloseHandle(release_);
    }
    void held() const {
        if (held_) SetEvent(held_);
    }
    bool released(DWORD wait_ms) const { return !release_ || WaitForSingleObject(release_, wait_ms) == WAIT_OBJECT_0; }

private:
    HANDLE held_;
    HANDLE release_;
};

int forge(const wchar_t* name, const wchar_t* file) {
    HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return 2;
    std::string text(1 << 20, '\0');
    DWORD got = 0;
    ReadFile(in, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(in);
    text.resize(got);
    HANDLE pipe = connect(name);
    if (pipe == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const BOOL ok = WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(pipe);
    return ok && written == text.size() ? 0 : 4;
}

int hold(const wchar_t* name, const Events& events) {
    HANDLE pipe = connect(name);
    if (pipe == INVALID_HANDLE_VALUE) return 3;
    events.held();
    events.released(60000);
    DWORD written = 0;
    const BOOL still_open = WriteFile(pipe, "x", 1, &written, nullptr);
    CloseHandle(pipe);
    return still_open ? 5 : 0;
}

int recreate(const wchar_t* name, const Events& events) {
    HANDLE pipe = connect(name);
    if (pipe == INVALID_HANDLE_VALUE) return 3;
    CloseHandle(pipe);
    events.held();
    HANDLE own = INVALID_HANDLE_VALUE;
    while (own == INVALID_HANDLE_VALUE && !events.released(1)) {
        own = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0,
                               65536, 0, nullptr);
    }
    if (own == INVALID_HANDLE_VALUE) return 0;
    // Serves the name until the test is done, as a thief would.
    events.released(60000);
    CloseHandle(own);
    return 6;
}

int deaf(const wchar_t* name, const Events& events) {
    // No buffer: a client's write waits for a read that never comes.
    HANDLE own = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    if (own == INVALID_HANDLE_VALUE) return 9;
    events.held();
    events.released(60000);
    DWORD available = 0;
    const BOOL peeked = PeekNamedPipe(own, nullptr, 0, nullptr, &available, nullptr);
    // A client that came and went leaves the pipe broken; one that never came leaves it listening.
    const DWORD error = peeked ? ERROR_SUCCESS : GetLastError();
    CloseHandle(own);
    if (available > 0) return 7;
    return peeked || error == ERROR_BROKEN_PIPE ? 0 : 8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring mode = argv[1];
    const Events events(argv[3]);
    if (mode == L"forge" && argc >= 5) return forge(argv[2], argv[4]);
    if (mode == L"hold") return hold(argv[2], events);
    if (mode == L"recreate") return recreate(argv[2], events);
    if (mode == L"deaf") return deaf(argv[2], events);
    return 2;
}
