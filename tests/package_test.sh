#!/usr/bin/env bash
# The Debian package of a build tree: cpack makes it, it holds every program
# of the list with its manual page, the overview page, the README and the
# examples, its dependencies name the libraries the programs link, and a
# program unpacked from it draws what the build's own draws.
# Usage: tests/package_test.sh BUILD_DIR   (status 77: the tools are missing)
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/programs.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "$tool is not installed (Debian: dpkg-dev, cmake)"; exit 77; }
done
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
failed=0
fail() { echo "$*"; failed=1; }

depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *libpng16*) ;; *) fail "Depends lacks libpng: $depends" ;; esac
if [ "$(cached FX_WINDOW)" = ON ]; then
  case $depends in *libsdl2*) ;; *) fail "Depends lacks SDL2: $depends" ;; esac
fi
window_module() { find "$work/root/usr/lib" -name fx_window.so 2>/dev/null | grep -q .; }

dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
mapfile -t programs < <(program_names)
[ "$(ls "$usr/bin" | sort)" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
  fail "usr/bin holds $(ls "$usr/bin" | tr '\n' ' '), not the programs of the list"
for p in "${programs[@]}"; do
  if [ "$(cached FX_MAN)" = ON ]; then
    gzip -t "$usr/share/man/man1/$p.1.gz" 2>/dev/null || fail "no manual page for $p"
  fi
done
gzip -t "$usr/share/man/man7/fractal-suite.7.gz" 2>/dev/null || fail "no overview page"
if [ "$(cached FX_WINDOW)" = ON ]; then window_module || fail "no window module under usr/lib"; fi
cmp -s "$root/README.md" "$usr/share/doc/fractal-suite/README.md" || fail "no README"
for answers in "$root"/examples/*.txt; do
  [ -f "$usr/share/doc/fractal-suite/examples/$(basename "$answers")" ] || fail "no $(basename "$answers")"
done

# The packaged connset5 on its packaged answers, against the build's.
mkdir "$work/packaged" "$work/built"
answers=$usr/share/doc/fractal-suite/examples/connset5-classic.txt
(cd "$work/packaged" && "$usr/bin/connset5" <"$answers" >transcript) || fail "the packaged connset5 failed"
(cd "$work/built" && "$build/bin/connset5" <"$answers" >transcript) || fail "the built connset5 failed"
for f in transcript b. r. g. e. connset5.png; do
  cmp -s "$work/packaged/$f" "$work/built/$f" || fail "the packaged connset5 left another $f"
done

[ $failed = 0 ] && echo "package: $(basename "$deb"), ${#programs[@]} programs; Depends: $depends"
exit $failed
