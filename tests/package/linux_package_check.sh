#!/usr/bin/env bash
# Checks the Linux package of one kind that CPack made in MADE:
#   linux_package_check.sh deb|tgz MADE VERSION SAMPLE LICENSE BUILD
# deb: its fields (name, version, maintainer, description, the libc it
# needs), then it is unpacked into a temporary root with dpkg-deb -x (and,
# as root with BRIMZEL_INSTALL_PACKAGE=1, also installed with dpkg -i and
# removed again). tgz: unpacked, and compared with what `cmake --install`
# of BUILD puts under a prefix, byte for byte. Either way the program in it
# patches the sample and man renders its page, showing the version and
# naming the package's architecture.
set -u
kind=$1 made=$2 version=$3 sample=$(realpath "$4") license=$5 build=$6
source "$(dirname "$0")/common.sh"
# A cross build's package: BRIMZEL_MACHINE is its machine's uname -m,
# BRIMZEL_DEBIAN_ARCH its Debian architecture and BRIMZEL_RUNNER the
# emulator its program runs under.
machine=${BRIMZEL_MACHINE:-$(uname -m)}
read -ra runner <<<"${BRIMZEL_RUNNER:-}"
need man
architecture=${BRIMZEL_DEBIAN_ARCH:-$(dpkg --print-architecture)}
root=$(mktemp -d /tmp/bz.XXXXXX)
trap 'rm -rf "$root"' EXIT

manual_shows_version() {
  local page=$1 text warnings
  warnings=$(mktemp)
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$warnings")
  [ -s "$warnings" ] && fail "man warns about $page: $(cat "$warnings")"
  rm -f "$warnings"
  [[ $text == *"BRIMZEL(1)"*"Brimzel $version"* ]] || fail "man -l $page does not show the page of version $version"
  [[ $text == *"($architecture)"* ]] || fail "man -l $page does not name $architecture among its systems"
}

# The files of the package, as the paths they have once installed.
expected_files="bin/brimzel
share/doc/brimzel/changelog.gz
share/doc/brimzel/copyright
share/man/man1/brimzel.1.gz"

if [ "$kind" = deb ]; then
  need dpkg-deb
  deb=$(ls "$made"/brimzel_"$version"_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] || { fail "no brimzel_${version}_*.deb in $made"; finish; }
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = brimzel ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
  [ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)', not $architecture"
  [[ $(field Maintainer) == *"<"*"@"*">" ]] || fail "Maintainer is '$(field Maintainer)'"
  [[ $(field Depends) == *"libc6 (>= "* ]] || fail "Depends does not state the libc: '$(field Depends)'"
  [ -n "$(field Description)" ] || fail "no Description"
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb"
  prefix=$root/usr
  listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
else
  tgz=$made/brimzel-$version-linux-$machine.tar.gz
  [ -f "$tgz" ] || { fail "no $tgz"; finish; }
  tar -xzf "$tgz" -C "$root" || fail "tar -xzf $tgz"
  prefix=$root/brimzel-$version-linux-$machine
  listed=$(tar -tzf "$tgz" | grep -v '/$' | sed "s|^brimzel-$version-linux-$machine/||" | sort)
  cmake --install "$build" --prefix "$root/installed" >/dev/null || fail "cmake --install $build"
  diff -r "$prefix" "$root/installed" >/dev/null ||
    fail "cmake --install $build does not install what the tarball holds: $(diff -rq "$prefix" "$root/installed" | head -3)"
fi
[ "$listed" = "$expected_files" ] || fail "the package holds:
$listed
instead of:
$expected_files"
[ -x "$prefix/bin/brimzel" ] || fail "no program at $prefix/bin/brimzel"
gzip -t "$prefix/share/man/man1/brimzel.1.gz" || fail "the manual is not gzip"
patches_the_sample "$sample" "${runner[@]}" "$prefix/bin/brimzel"
# The copyright file is in Debian's machine-readable form, and its licence
# is LICENSE's text: MIT, which Debian calls Expat.
copyright=$prefix/share/doc/brimzel/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in Debian's machine-readable form"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' |
  cmp -s - <(tail -n +5 "$license") || fail "the copyright file's licence text is not LICENSE's"
manual_shows_version "$prefix/share/man/man1/brimzel.1.gz"

# The real install, into this machine, and its removal.
if [ "$kind" = deb ] && [ "${BRIMZEL_INSTALL_PACKAGE:-}" = 1 ] && [ "$(id -u)" = 0 ] && [ ${#runner[@]} = 0 ]; then
  if dpkg-query -W brimzel >/dev/null 2>&1; then
    fail "a brimzel package is installed already; not touching it"
  else
    dpkg -i "$deb" || fail "dpkg -i $deb"
    [ "$(command -v brimzel)" = /usr/bin/brimzel ] || fail "brimzel is not /usr/bin/brimzel on PATH"
    patches_the_sample "$sample" brimzel
    [[ $(MANWIDTH=80 man brimzel 2>/dev/null) == *"Brimzel $version"* ]] || fail "man brimzel does not show the page"
    dpkg -P brimzel || fail "dpkg -P brimzel"
    [ ! -e /usr/bin/brimzel ] || fail "/usr/bin/brimzel is left after dpkg -P"
  fi
fi
finish
