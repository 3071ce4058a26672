#!/usr/bin/env bash
# Cross-builds for 64-bit Windows (scripts/build-windows.sh) and runs, under Wine with a fresh
# prefix:
#   1. every test executable that links no Qt, through ctest, with every test selected as on
#      Linux (each executable runs whole: one Wine start per executable);
#   2. ostrel-cli.exe beside the Linux ostrel-cli: the same inputs and options must give the
#      same bytes (--line-ending crlf; algorithms, salts and layouts, --out-source, UTF-8 with
#      non-ASCII, UTF-16, standard input and output, Windows path spellings);
#   3. ostrel-cli.exe -j 1 on 1,000,000 lines beside the Linux build's time (printed, never
#      judged: a time is no test).
# The Linux ostrel-cli is build/ostrel-cli when scripts/test.sh has built it, else one built
# into build-h/ (the command-line front end alone).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
scripts/build-windows.sh
built=$SECONDS

if [ -x build/ostrel-cli ]; then
  linux_cli=$root/build/ostrel-cli
else
  command -v g++ >/dev/null || scripts/setup.sh
  cmake -S . -B build-h -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BUILD_UI=OFF -DOSTREL_BUILD_BENCH=OFF \
    -DOSTREL_BUILD_TESTS=OFF >/dev/null
  cmake --build build-h --target ostrel-cli
  linux_cli=$root/build-h/ostrel-cli
fi
windows_cli=$root/build-windows/ostrel-cli.exe

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# A prefix of our own, no display, no messages, no offer to install Mono or Gecko; arguments
# are handed to Windows programs from UTF-8.
WINEPREFIX=$(mktemp -d /tmp/ostrel-wine.XXXXXX)
work=$(mktemp -d /tmp/ostrel-windows-cli.XXXXXX)
export WINEPREFIX WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# One server for the whole run (ended by cleanup): no program waits for a new one to start.
# Its services start now, away from the output of ctest, which would wait for them to close it.
"$wineserver" -p
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

echo "== No aligned vector move to or from memory (the stack is only 16-byte aligned on Windows)"
status=0
for exe in build-windows/ostrel-cli.exe build-windows/tests/*.exe; do
  if x86_64-w64-mingw32-objdump -d "$exe" |
      grep -qE '\s(vmovdqa|vmovdqa32|vmovdqa64|vmovaps|vmovapd)\s+([^,]*\(%|%[xyz]mm[0-9]+,[^ ]*\(%)'; then
    echo "aligned vector moves in $exe"
    status=1
  fi
done

echo "== Windows test executables under Wine"
ctest --test-dir build-windows --output-on-failure || status=1
# Each executable's own count, and the tests it skipped with their reasons.
grep -E -A1 '^\[==========\] [0-9]+ tests? from|^\[  (PASSED|FAILED|SKIPPED)  \] [0-9]+ tests?|: Skipped$' \
  build-windows/Testing/Temporary/LastTest.log | grep -v '^--$' || true
tested=$SECONDS

echo "== ostrel-cli.exe under Wine beside the Linux ostrel-cli"
cd "$work"
python3 - <<'EOF'
import codecs, random
random.seed(7)
with open("ascii.txt", "wb") as f:
    f.write(b"abc\r\nhello world\n\n  spaces  \nlast line without a break")
text = "caf\u00e9\n\u00dcbergr\u00f6\u00dfe\n\u65e5\u672c\u8a9e\n\U0001F600 smile\n\u0416\u0438\u0437\u043d\u044c\n"
with open("utf8.txt", "wb") as f:
    f.write(text.encode("utf-8"))
with open("utf8-bom.txt", "wb") as f:
    f.write(codecs.BOM_UTF8 + text.encode("utf-8"))
with open("utf16.txt", "wb") as f:
    f.write(codecs.BOM_UTF16_LE + text.replace("\n", "\r\n").encode("utf-16-le"))
alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_"
with open("mixed.txt", "wb") as f:
    for i in range(20000):
        f.write("".join(random.choice(alphabet) for _ in range(random.randint(0, 90))).encode() + b"\n")
EOF
inputs=(ascii.txt utf8.txt utf8-bom.txt utf16.txt mixed.txt)
option_sets=(
  "-a md5"
  "-a sha1 -l"
  "-a sha256 -s salt -t 1"
  "-a sha384 -s pepper -t 2 -S"
  "-a sha512 -s xy -t 3 -l --bom"
  "-a SHA-256 -s 'p q' -t 4 -S -d ';'"
  "-a sha1 -s Жé日 -t 5 -l -S -d ' | '"
  "-a md5 -s 42 -t 6 -S -j 3"
)
compared=0
differ=0
check() {  # name, Linux output file, Windows output file
  compared=$((compared + 1))
  if cmp -s "$2" "$3"; then
    return 0
  fi
  differ=$((differ + 1))
  echo "DIFFERS: $1"
  cmp "$2" "$3" | head -n 3 || true
}
for input in "${inputs[@]}"; do
  for set in "${option_sets[@]}"; do
    eval "args=($set)"
    rm -f linux.out windows.out
    "$linux_cli" -q --line-ending crlf "${args[@]}" -o linux.out "$input"
    "$wine" "$windows_cli" -q --line-ending crlf "${args[@]}" -o windows.out "$input"
    check "$input $set" linux.out windows.out
  done
done
# Standard input to standard output: the C run-time must not turn LF into CR LF, nor drop CR.
"$linux_cli" -a sha256 -S --line-ending crlf < utf8.txt > linux.out
"$wine" "$windows_cli" -a sha256 -S --line-ending crlf < utf8.txt > windows.out
check "standard input to standard output" linux.out windows.out
# The default line ending of each platform: LF on Linux, CR LF on Windows.
"$linux_cli" -a md5 --line-ending crlf -o linux.out ascii.txt
"$wine" "$windows_cli" -a md5 -o windows.out ascii.txt
check "Windows's default line ending is CR LF" linux.out windows.out
# Windows spellings of the same files: a drive letter, backslashes, a folder with a space.
mkdir -p "out dir"
"$linux_cli" -a sha1 --line-ending crlf -o linux.out mixed.txt
"$wine" "$windows_cli" -a sha1 --line-ending crlf -o "out dir\\windows.out" "Z:${work//\//\\}\\mixed.txt"
check "drive letter and backslashes" linux.out "out dir/windows.out"
# Appending keeps what was there.
printf 'kept\r\n' > linux.out
printf 'kept\r\n' > windows.out
"$linux_cli" --append -a sha384 --line-ending crlf -o linux.out utf16.txt
"$wine" "$windows_cli" --append -a sha384 --line-ending crlf -o windows.out utf16.txt
check "append" linux.out windows.out
# An output that is the input is refused, as on Linux.
cp ascii.txt same.txt
if "$wine" "$windows_cli" -o same.txt same.txt 2>err.txt; then
  echo "DIFFERS: the input was accepted as the output"
  differ=$((differ + 1))
elif ! grep -q "input file is output file" err.txt || ! cmp -s ascii.txt same.txt; then
  echo "DIFFERS: refusing the input as the output: $(cat err.txt)"
  differ=$((differ + 1))
fi
compared=$((compared + 1))

echo "== ostrel-cli -j 1 on 1,000,000 lines: Linux beside Windows under Wine"
python3 - <<'EOF'
import random
random.seed(1)
alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_/"
with open("big.txt", "w", newline="\n") as f:
    for _ in range(1_000_000):
        f.write("".join(random.choices(alphabet, k=random.randint(40, 120))) + "\n")
EOF
best_of_3() {  # the shortest of three runs, in seconds: the least disturbed by other work
  python3 -c 'import subprocess, sys, time
times = []
for _ in range(3):
    t = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
    times.append(time.perf_counter() - t)
print(f"{min(times):.2f}")' "$@"
}
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
linux_time=$(best_of_3 "$linux_cli" -q -j 1 --line-ending crlf -a sha256 -o linux.out big.txt)
windows_time=$(best_of_3 "$wine" "$windows_cli" -q -j 1 --line-ending crlf -a sha256 -o windows.out big.txt)
# What Wine itself takes to start and end a Windows program, which no Windows run pays.
wine_start=$(best_of_3 "$wine" "$windows_cli" --version)
windows_net=$(python3 -c "print(f'{max($windows_time - $wine_start, 0.01):.2f}')")
check "1,000,000 lines" linux.out windows.out
echo "timing (best of 3): linux ${linux_time}s; windows under wine ${windows_time}s (ratio $(ratio "$windows_time" "$linux_time")), of which starting a program under wine ${wine_start}s; without it ${windows_net}s (ratio $(ratio "$windows_net" "$linux_time"))"
cd "$root"

echo "cli: $((compared - differ)) passed, $differ failed"
((differ == 0)) || status=1

echo "windows: build $((built - started))s, tests and checks $((SECONDS - built))s (of which the test executables $((tested - built))s)"
exit "$status"
