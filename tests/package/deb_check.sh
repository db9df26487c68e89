#!/usr/bin/env bash
# deb_check.sh BUILD_DIR: makes the Debian package from a built tree with
# `cpack -G DEB` and checks it as someone installing it would: lintian on it
# and on its debug package, its fields, the files it holds with their modes,
# the programs (hardened, stripped, their debug symbols in tql-dbgsym) and
# the manual pages taken out of it into a scratch root. The tree must be built
# with debug information (RelWithDebInfo, as scripts/package builds it).
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
export LC_ALL=C.UTF-8 MANWIDTH=80
fail() { echo "package: $*" >&2; exit 1; }

cd "$build"
rm -f tql_*.deb tql-dbgsym_*.ddeb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; fail "cpack failed"; }
debs=(tql_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tql_*.deb in $build, found: ${debs[*]}"
deb=${debs[0]}
ddebs=(tql-dbgsym_*.ddeb)
[ ${#ddebs[@]} -eq 1 ] && [ -f "${ddebs[0]}" ] ||
  fail "expected one tql-dbgsym_*.ddeb in $build (a build with debug information), found: ${ddebs[*]}"
ddeb=${ddebs[0]}

# Lintian's errors and warnings fail the check, and so do the hardening and
# stripping notes it gives only as information.
lintian --fail-on error,warning --display-info "$deb" "$ddeb" >lintian.log 2>&1 ||
  { cat lintian.log >&2; fail "lintian found errors or warnings"; }
notes=$(grep -E '^I: [^ ]+ (hardening-|binary-has-unneeded-section)' lintian.log || true)
[ -z "$notes" ] || fail "lintian: $notes"

info=$(dpkg-deb --info "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = tql ] || fail "Package is '$(field Package)'"
version=$(field Version)
[ -n "$version" ] || fail "no Version"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Depends comes from the libraries the programs link, and the PDF reports' font.
for lib in libc6 libstdc++6 libcairo2 fonts-dejavu-core; do
  tr ',' '\n' <<<"$(field Depends)" | awk '{ print $1 }' | grep -qxF "$lib" || fail "Depends ('$(field Depends)') lacks $lib"
done
# LPT1 prints through lp unless the teacher names another spooler.
tr ',' '\n' <<<"$(field Recommends)" | awk '{ print $1 }' | grep -qxF cups-client ||
  fail "Recommends ('$(field Recommends)') lacks cups-client"

contents=$(dpkg-deb --contents "$deb")
has() {  # has MODE PATH: the package holds PATH with MODE, owned by root
  awk -v mode="$1" -v path="$2" '$1 == mode && $2 == "root/root" && $6 == path { found = 1 }
                                 END { exit !found }' <<<"$contents" ||
    fail "no $2 ($1, root/root) in the package"
}
has -rwxr-xr-x ./usr/bin/tql
has -rwxr-xr-x ./usr/bin/tqlimport
has -rw-r--r-- ./usr/share/man/man1/tql.1.gz
has -rw-r--r-- ./usr/share/man/man1/tqlimport.1.gz
has -rw-r--r-- ./usr/share/doc/tql/README.md
has -rw-r--r-- ./usr/share/doc/tql/keys.md
has -rw-r--r-- ./usr/share/doc/tql/copyright
has -rw-r--r-- ./usr/share/doc/tql/changelog.gz
has -rw-r--r-- ./usr/share/tql/samples/sample.tql
has -rw-r--r-- ./usr/share/tql/samples/sample.tqn

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
got=$("$root/usr/bin/tql" --version)
[ "$got" = "tql (TALLYQUILL) version $version" ] || fail "tql --version says '$got', the package is $version"
got=$("$root/usr/bin/tqlimport" --version)
[ "$got" = "tqlimport (TALLYQUILL) version $version" ] || fail "tqlimport --version says '$got', the package is $version"
# The licence in the copyright file is the project's LICENSE, line for line.
diff <(sed -n 's/^ //; s/^\.$//; /^License: Expat/,$p' "$root/usr/share/doc/tql/copyright" | sed 1d) \
     "$top/LICENSE" >/dev/null || fail "the copyright file's licence is not LICENSE"
changelog=$(zcat "$root/usr/share/doc/tql/changelog.gz" | sed -n 1p)
[ "$changelog" = "tql ($version) unstable; urgency=medium" ] || fail "the changelog begins '$changelog'"
grep -qF " -- $(field Maintainer)  " <<<"$(zcat "$root/usr/share/doc/tql/changelog.gz")" ||
  fail "the changelog is not signed by the Maintainer, $(field Maintainer)"

debug=$(mktemp -d)
trap 'rm -rf "$root" "$debug"' EXIT
dpkg -x "$ddeb" "$debug"
for program in tql tqlimport; do
  exe=$root/usr/bin/$program
  # Each tool's whole answer is read before grep looks, as grep -q ends early.
  [[ $(file "$exe") != *"not stripped"* ]] || fail "$program is not stripped"
  grep -q 'Type: *DYN' <<<"$(readelf -h "$exe")" || fail "$program is not position-independent"
  grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -d "$exe")" || fail "$program is not linked with -z now"
  grep -q GNU_RELRO <<<"$(readelf -lW "$exe")" || fail "$program has no read-only relocations"
  symbols=$(readelf --dyn-syms -W "$exe")
  grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$program has no stack protector"
  grep -qE ' __[a-z]+_chk@' <<<"$symbols" || fail "$program calls no checked functions"
  id=$(readelf -n "$exe" | sed -n 's/.*Build ID: //p')
  apart=$debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$apart" ] || fail "no debug symbols for $program (build ID $id) in $ddeb"
  # (readelf says on its standard error that a debug file names no interpreter.)
  grep -q '\.debug_info' <<<"$(readelf -S "$apart" 2>/dev/null)" || fail "$apart holds no debug information"
  [ "$(readelf -p .gnu_debuglink "$exe" | awk '/\[/ { print $NF; exit }')" = "${id:2}.debug" ] ||
    fail "$program does not link to its debug symbols"
done
for page in tql tqlimport; do
  warnings=$(man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page from the package: $warnings"
done
echo "package: $build/$deb (version $version) checked"
