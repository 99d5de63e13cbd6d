// Functions of system DLLs that are not "known DLLs" (dwmapi, dxgi, d3dcompiler_47, iphlpapi,
// powrprof, cfgmgr32), forwarded to the DLL loaded at run time from the system folder.
//
// A DLL named in the import table is looked up in the executable's folder first unless it is a
// known DLL; the program may run elevated from a folder the user can write, so the two
// executables import only known DLLs. These definitions are linked into both executables as
// objects: they stand in for the import libraries' entries (the plain symbol and its "__imp_"
// pointer), so the callers (our code and Dear ImGui's backends) need no change. The build's
// import check (scripts/check_imports.sh) keeps the import tables this way.
#include <windows.h>

#include <cstdint>

namespace {

// The procedure from a DLL of the system folder; nullptr when either is missing.
FARPROC system_proc(const wchar_t* dll, const char* name) {
    const HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, name) : nullptr;
}

template <typename Fn>
Fn resolve(const wchar_t* dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(system_proc(dll, name)));
}

constexpr HRESULT kProcMissing = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
constexpr LONG kStatusNotImplemented = static_cast<LONG>(0xC0000002L);

}  // namespace

// Each function gets its real name and the import pointer callers compiled against the
// dllimport declaration read. The parameter lists match the system's at the ABI level.
#define VORIX_FORWARD(dll, ret, name, params, args, on_missing)                                         \
    extern "C" ret WINAPI vorix_forward_##name params asm(#name);                                     \
    extern "C" ret WINAPI vorix_forward_##name params {                                               \
        using Fn = ret(WINAPI*) params;                                                                \
        static const Fn fn = resolve<Fn>(dll, #name);                                                  \
        if (!fn) {                                                                                     \
            SetLastError(ERROR_PROC_NOT_FOUND);                                                        \
            on_missing;                                                                                \
        }                                                                                              \
        return fn args;                                                                                \
    }                                                                                                  \
    extern "C" void* const vorix_import_##name asm("__imp_" #name);                                   \
    extern "C" void* const vorix_import_##name = reinterpret_cast<void*>(&vorix_forward_##name);

// dwmapi
VORIX_FORWARD(L"dwmapi.dll", HRESULT, DwmEnableBlurBehindWindow, (HWND window, const void* blur), (window, blur),
              return kProcMissing)
VORIX_FORWARD(L"dwmapi.dll", HRESULT, DwmExtendFrameIntoClientArea, (HWND window, const void* margins),
              (window, margins), return kProcMissing)
VORIX_FORWARD(L"dwmapi.dll", HRESULT, DwmGetColorizationColor, (DWORD * colour, BOOL* opaque), (colour, opaque),
              return kProcMissing)
VORIX_FORWARD(L"dwmapi.dll", HRESULT, DwmIsCompositionEnabled, (BOOL * enabled), (enabled), return kProcMissing)

// dxgi
VORIX_FORWARD(L"dxgi.dll", HRESULT, CreateDXGIFactory1, (const GUID& iid, void** factory), (iid, factory),
              return kProcMissing)

// d3dcompiler_47
VORIX_FORWARD(L"d3dcompiler_47.dll", HRESULT, D3DCompile,
              (const void* source, SIZE_T size, const char* name, const void* defines, void* include,
               const char* entry, const char* target, UINT flags1, UINT flags2, void** code, void** errors),
              (source, size, name, defines, include, entry, target, flags1, flags2, code, errors),
              return kProcMissing)

// iphlpapi
VORIX_FORWARD(L"iphlpapi.dll", DWORD, CancelMibChangeNotify2, (HANDLE handle), (handle), return ERROR_PROC_NOT_FOUND)
VORIX_FORWARD(L"iphlpapi.dll", void, FreeMibTable, (void* table), (table), return)
VORIX_FORWARD(L"iphlpapi.dll", ULONG, GetAdaptersAddresses,
              (ULONG family, ULONG flags, void* reserved, void* addresses, ULONG* size),
              (family, flags, reserved, addresses, size), return ERROR_PROC_NOT_FOUND)
VORIX_FORWARD(L"iphlpapi.dll", DWORD, GetIfEntry2, (void* row), (row), return ERROR_PROC_NOT_FOUND)
VORIX_FORWARD(L"iphlpapi.dll", DWORD, GetIfTable2, (void** table), (table), return ERROR_PROC_NOT_FOUND)
VORIX_FORWARD(L"iphlpapi.dll", BOOL, IcmpCloseHandle, (HANDLE handle), (handle), return FALSE)
VORIX_FORWARD(L"iphlpapi.dll", HANDLE, IcmpCreateFile, (), (), return INVALID_HANDLE_VALUE)
VORIX_FORWARD(L"iphlpapi.dll", DWORD, IcmpSendEcho,
              (HANDLE handle, ULONG destination, void* request, WORD request_size, void* options, void* reply,
               DWORD reply_size, DWORD timeout),
              (handle, destination, request, request_size, options, reply, reply_size, timeout), return 0)
VORIX_FORWARD(L"iphlpapi.dll", DWORD, NotifyIpInterfaceChange,
              (USHORT family, void* callback, void* context, BOOLEAN initial, HANDLE* handle),
              (family, callback, context, initial, handle), return ERROR_PROC_NOT_FOUND)
VORIX_FORWARD(L"iphlpapi.dll", DWORD, NotifyUnicastIpAddressChange,
              (USHORT family, void* callback, void* context, BOOLEAN initial, HANDLE* handle),
              (family, callback, context, initial, handle), return ERROR_PROC_NOT_FOUND)

// powrprof
VORIX_FORWARD(L"powrprof.dll", LONG, CallNtPowerInformation,
              (int level, void* input, ULONG input_size, void* output, ULONG output_size),
              (level, input, input_size, output, output_size), return kStatusNotImplemented)

// cfgmgr32 (CONFIGRET: 0 is success, 0x13 CR_FAILURE)
VORIX_FORWARD(L"cfgmgr32.dll", DWORD, CM_Locate_DevNodeW, (DWORD * node, wchar_t* id, ULONG flags),
              (node, id, flags), return 0x13)
VORIX_FORWARD(L"cfgmgr32.dll", DWORD, CM_Get_Parent, (DWORD * parent, DWORD node, ULONG flags), (parent, node, flags),
              return 0x13)
VORIX_FORWARD(L"cfgmgr32.dll", DWORD, CM_Get_Device_IDW, (DWORD node, wchar_t* buffer, ULONG length, ULONG flags),
              (node, buffer, length, flags), return 0x13)
