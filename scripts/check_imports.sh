#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL that is not a known DLL of the system (or ntdll,
# which is always the system's). Any other DLL named in the import table is looked up in the
# executable's folder first, which the user may be able to write.
#   check_imports.sh program.exe...
set -euo pipefail
known=(advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32 msctf msvcrt
       normaliz nsi ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi user32 wldap32 ws2_32)
known=" ${known[*]} "
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
for exe in "$@"; do
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//')
  for dll in $dlls; do
    if [[ "$known" != *" $dll "* ]]; then
      echo "$(basename "$exe") imports $dll.dll, which is not a known DLL:" \
           "forward it in src/system_imports/system_imports_win32.cpp (loaded from the system folder)"
      status=1
    fi
  done
  echo "$(basename "$exe"): $(echo $dlls)"
done
exit $status
