#!/usr/bin/env bash
# Fuzzes the 3D object file readers with libFuzzer for a while (60 s by
# default, FUZZ_SECONDS to change), starting from the committed seed corpus
# tests/engine3d/corpus. New inputs go to build/fuzz/corpus, never into the
# repository; a crashing input is written to build/fuzz/ and the run stops.
# Installs Debian's clang and its fuzzer runtime when they are missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
out="$top/build/fuzz"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in clang libclang-rt-14-dev; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}" >&2
  $SUDO apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The readers and what they reach, built straight from their sources with
# the fuzzer's instrumentation and the address and undefined-behaviour
# sanitizers.
sources=(
  "$top"/engine3d/*.cpp
  "$top/files/fopen_case.cpp" "$top/files/atomic_file.cpp"
  "$top/values/number_text.cpp" "$top/values/rt_string.cpp" "$top/values/allocation.cpp"
  "$top/tests/engine3d/fuzz_mesh_reader.cpp"
)
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -ffp-contract=off -D_FILE_OFFSET_BITS=64 -DMESH_LIBFUZZER \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$top" "${sources[@]}" -o "$out/mesh_reader_fuzzer"

cd "$out"
status=0
"$out/mesh_reader_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$top/tests/engine3d/corpus/binary" "$top/tests/engine3d/corpus/text" \
  >"$out/fuzz.log" 2>&1 || status=$?
# The progress lines stay in the log; the end of the run is shown.
grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|RELOAD)' "$out/fuzz.log" | tail -n 40
[ "$status" -eq 0 ] && echo "fuzz: no failure in ${seconds}s (log: $out/fuzz.log)"
exit "$status"
