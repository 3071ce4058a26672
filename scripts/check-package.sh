#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it the way a user's machine meets
# it: lintian, the desktop entry, the AppStream file and the manual pages are checked; then the
# package is installed, its programs are run from /usr/bin (the window program by its desktop
# entry's Exec line, offscreen), and it is removed and purged, leaving no file behind.
# It installs and removes a system package: for CI or a machine of its own, as root.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}

# What dpkg knows of ostrel: empty or "not-installed" when nothing.
package_state() { dpkg-query -W -f='${db:Status-Status}' ostrel 2>/dev/null || true; }
case $(package_state) in
  '' | not-installed) ;;
  *) fail "ostrel is installed on this machine already; remove it (dpkg -P ostrel) first" ;;
esac

scripts/package.sh
build_dir=${PACKAGE_BUILD_DIR:-build-package}
version=$(cat "$build_dir/generated/OstrelVersion.txt")
deb="$PWD/$build_dir/ostrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package at $deb"

work=$(mktemp -d)
installed=false
cleanup() {
  # A check that fails leaves the machine as it found it.
  if $installed; then dpkg -P ostrel >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== lintian"
lintian --fail-on error "$deb"

echo "== desktop entry, AppStream file and manual pages, from the package"
dpkg-deb -x "$deb" "$work/root"
desktop_files=("$work"/root/usr/share/applications/*.desktop)
metainfo_files=("$work"/root/usr/share/metainfo/*.metainfo.xml)
if [ ${#desktop_files[@]} -ne 1 ] || [ ! -f "${desktop_files[0]}" ]; then fail "expected one desktop entry"; fi
if [ ${#metainfo_files[@]} -ne 1 ] || [ ! -f "${metainfo_files[0]}" ]; then fail "expected one AppStream file"; fi
desktop-file-validate "${desktop_files[0]}"
appstreamcli validate --no-net "${metainfo_files[0]}"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  # groff -ww reports every warning on standard error, and still exits with 0.
  warnings=$(zcat "$page" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

echo "== dependencies and profiles"
# Telephone numbers are parsed by a module that links libphonenumber, which the programs load
# when they need it: the package must hold the module and pull the library's run time in.
depends=$(dpkg-deb -f "$deb" Depends)
grep -Eq '(^|, )libphonenumber[0-9]+' <<<"$depends" || fail "Depends has no libphonenumber run time: $depends"
modules=("$work"/root/usr/lib/*/ostrel/libostrel_phone.so)
[ -f "${modules[0]}" ] || fail "the package holds no telephone-number module"
# The bash completion needs bash-completion's _init_completion.
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -Eq '(^|, )bash-completion($|[ ,])' <<<"$recommends" || fail "Recommends lacks bash-completion: $recommends"
for profile in resources/profiles/*.profile; do
  cmp -s "$profile" "$work/root/usr/share/ostrel/profiles/$(basename "$profile")" ||
    fail "the package does not hold $(basename "$profile") as it is in the sources"
done

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"
installed=true
dpkg -L ostrel | sort >"$work/files"

echo "== installed programs"
[ "$(/usr/bin/ostrel-cli --version)" = "ostrel-cli $version" ] ||
  fail "/usr/bin/ostrel-cli --version says '$(/usr/bin/ostrel-cli --version)', the package is $version"
md5=$(printf 'abc\n' | /usr/bin/ostrel-cli -l)
[ "$md5" = 900150983cd24fb0d6963f7d28e17f72 ] || fail "MD5 of 'abc' came out as '$md5'"
printf 'abc\n' >"$work/in.txt"
/usr/bin/ostrel-cli -a sha256 -q -o "$work/out.txt" "$work/in.txt"
[ "$(cat "$work/out.txt")" = BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD ] ||
  fail "SHA-256 of 'abc' came out as '$(cat "$work/out.txt")'"
# A table under a shipped profile, read from where the package put it, from a folder of no
# profiles of its own.
printf 'Email,Phone,Zip\r\n John@Example.com ,(212) 565-0000,10001\r\n' >"$work/in.csv"
(cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/none" /usr/bin/ostrel-cli -q --csv --profile google --region US \
  -o "$work/out.csv" "$work/in.csv") || fail "ostrel-cli --csv --profile google failed"
expected_table="Email,Phone,Zip\r\n$(printf 'john@example.com' | sha256sum | cut -c1-64),$(printf '+12125650000' | sha256sum | cut -c1-64),10001\r\n"
[ "$(cat "$work/out.csv")" = "$(printf "$expected_table")" ] ||
  fail "the google profile's table came out as '$(cat "$work/out.csv")'"
# The Python package, from where Debian's python3 finds it, with the installed profile.
py_digest=$(cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/none" PYTHONPATH= /usr/bin/python3 -c \
  'import ostrel; print(ostrel.hash([" John@Example.com "], profile="google", kind="email")[0])') ||
  fail "import ostrel from the package failed"
[ "$py_digest" = "$(printf 'john@example.com' | sha256sum | cut -c1-64)" ] ||
  fail "ostrel.hash under the google profile came out as '$py_digest'"
# The extension finds the telephone-number module from its own folder.
py_digest=$(cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/none" PYTHONPATH= /usr/bin/python3 -c \
  'import ostrel; print(ostrel.hash(["(212) 565-0000"], profile="google", kind="phone", region="US")[0])') ||
  fail "ostrel.hash of a telephone number failed"
[ "$py_digest" = "$(printf '+12125650000' | sha256sum | cut -c1-64)" ] ||
  fail "ostrel.hash of a telephone number under the google profile came out as '$py_digest'"
MANPAGER=cat MANWIDTH=80 man ostrel-cli >"$work/man.txt" 2>"$work/man-errors.txt" ||
  fail "man ostrel-cli: $(cat "$work/man-errors.txt")"
grep -q 'ostrel-cli - turn a list of strings' "$work/man.txt" || fail "man ostrel-cli shows no NAME line"
[ ! -s "$work/man-errors.txt" ] || fail "man ostrel-cli: $(cat "$work/man-errors.txt")"

# The desktop entry's Exec line starts the installed window program; without a display it
# draws its window offscreen into a picture. A home of its own keeps root's settings out of it.
desktop=/usr/share/applications/$(basename "${desktop_files[0]}")
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon '$icon' for $desktop"
mkdir "$work/home" && mkdir -m 700 "$work/runtime"
# shellcheck disable=SC2086 # the Exec line is split into words, as a desktop splits it
env -u DISPLAY -u WAYLAND_DISPLAY PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen $exec_line --screenshot "$work/window.png"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "'$exec_line --screenshot' wrote no PNG picture"

echo "== remove and purge"
dpkg -r ostrel
# With no configuration files to keep, the removal leaves nothing to purge: dpkg says so.
dpkg -P ostrel
installed=false
case $(package_state) in
  '' | not-installed) ;;
  *) fail "dpkg still has ostrel as $(package_state) after the purge" ;;
esac
# Files must be gone; a folder that remains must not be empty, unless another package owns it
# (dpkg keeps only folders that hold other packages' files, or that another package ships,
# as hicolor-icon-theme ships its empty size folders).
left=()
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1 && left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"

echo "Package $deb: checked"
