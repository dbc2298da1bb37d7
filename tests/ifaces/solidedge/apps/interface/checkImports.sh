#!/usr/bin/env bash
# Fails when a DLL imports a mingw runtime library or its export table is not
# exactly DllCanUnloadNow, DllGetClassObject, DllInstall, DllRegisterServer
# and DllUnregisterServer.
set -eu
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
want="DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer"
status=0
for dll in "$@"; do
  dump=$("$objdump" -p "$dll")
  bad=$(printf '%s\n' "$dump" | grep -i 'DLL Name:' | grep -i -E 'libgcc|libstdc|libwinpthread|mingw' || true)
  if [ -n "$bad" ]; then
    echo "FAIL $dll imports a mingw runtime: $bad"; status=1
  fi
  got=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t && /^[ \t]*\[/{print $NF} t && /^[ \t]*$/{t=0}' | sort | tr "\n" " " | sed "s/ $//")
  if [ "$got" != "$want" ]; then
    echo "FAIL $dll exports '$got', expected '$want'"; status=1
  else
    echo "ok $dll: exports $got; imports: $(printf '%s\n' "$dump" | grep 'DLL Name:' | awk '{print $3}' | tr '\n' ' ')"
  fi
done
exit $status
