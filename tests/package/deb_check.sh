#!/usr/bin/env bash
# deb_check.sh BUILD_DIR: makes the Debian package from a built tree with
# `cpack -G DEB` and checks it as someone installing it would: its fields, the
# files it holds with their modes, and the programs and manual pages taken
# out of it into a scratch root.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
export LC_ALL=C.UTF-8 MANWIDTH=80
fail() { echo "package: $*" >&2; exit 1; }

cd "$build"
rm -f tql_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; fail "cpack failed"; }
debs=(tql_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one tql_*.deb in $build, found: ${debs[*]}"
deb=${debs[0]}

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
has -r--r--r-- ./usr/share/tql/samples/sample.tql
has -r--r--r-- ./usr/share/tql/samples/sample.tqn

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
got=$("$root/usr/bin/tql" --version)
[ "$got" = "tql (TALLYQUILL) version $version" ] || fail "tql --version says '$got', the package is $version"
got=$("$root/usr/bin/tqlimport" --version)
[ "$got" = "tqlimport (TALLYQUILL) version $version" ] || fail "tqlimport --version says '$got', the package is $version"
if file "$root/usr/bin/tql" | grep -q 'not stripped'; then fail "tql is not stripped"; fi
for page in tql tqlimport; do
  warnings=$(man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page from the package: $warnings"
done
echo "package: $build/$deb (version $version) checked"
