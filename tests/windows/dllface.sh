#!/usr/bin/env bash
# The plug-in DLL's face as objdump shows it: exactly one export,
# F_ApiClientInit, undecorated; imports only from DLLs that every Windows
# system has.
#   dllface.sh OBJDUMP DLL
set -eu
dump=$("$1" -p "$2")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p')
if [ "$exports" != "F_ApiClientInit" ]; then
  echo "exports: ${exports:-none}"
  exit 1
fi
system=" kernel32.dll user32.dll ole32.dll oleaut32.dll advapi32.dll version.dll msvcrt.dll "
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z')
status=0
for dll in $imports; do
  case "$system" in
    *" $dll "*) ;;
    *) echo "imports from $dll, which is not a system DLL"; status=1 ;;
  esac
done
echo "export: $exports; imports: $(echo $imports)"
exit $status
