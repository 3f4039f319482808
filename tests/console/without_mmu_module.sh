#!/usr/bin/env bash
# Starts a console program under the emulator in a folder of its own that has
# no MMU module, as an unprivileged user with no capabilities (it must never
# be able to load a kernel module or map real memory), and checks that it
# reports "MMU hack failed" and ends with status 42.
#   without_mmu_module.sh <qemu-arm> <program>
set -uo pipefail
qemu=$1
program=$2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
chmod 755 "$folder"
name=$(basename "$program")

drop=()
if [ "$(id -u)" -eq 0 ]; then
  drop=(setpriv --reuid=nobody --regid=nogroup --clear-groups
        --inh-caps=-all --bounding-set=-all --no-new-privs)
fi
# What the user the program runs as may do: no root, no capabilities.
check=$(cd "$folder" && "${drop[@]}" sh -c 'id -u; grep -E "^Cap(Eff|Prm|Bnd):" /proc/self/status')
if [ "$(echo "$check" | head -1)" = 0 ] || echo "$check" | grep -qv -E '^[0-9]+$|:[[:space:]]+0+$'; then
  echo "FAIL: the program would run with rights: $check"
  exit 1
fi

out=$(cd "$folder" && HOME="$folder" "${drop[@]}" "$qemu" "./$name" 2>"$folder/stderr")
status=$?
echo "$out"
fail=0
if ! printf '%s\n' "$out" | grep -qx "MMU hack failed"; then
  echo "FAIL: no \"MMU hack failed\" line"
  fail=1
fi
if [ $status -ne 42 ]; then
  echo "FAIL: exit status $status, not 42"
  cat "$folder/stderr"
  fail=1
fi
exit $fail
