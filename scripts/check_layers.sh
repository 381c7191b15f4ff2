#!/usr/bin/env bash
# Holds the tree to its layers (layers.txt beside this script, the lowest
# first): every include of the project's own headers points to the file's own
# layer or to one below it, and no folder holds more than 15 modules (a source
# file with its header is one; tests apart).
#   scripts/check_layers.sh [ROOT]     exit 0 when the tree keeps its layers
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/.." && pwd)}
cd "$root"

find . \( -name build -o -name 'build-*' -o -name .git \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' \) -print | sed 's|^\./||' | sort |
awk -v layers="$here/layers.txt" '
  BEGIN {
    rank = 0
    while ((getline line < layers) > 0) {
      if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
      n = split(line, dirs, /[ \t]+/)
      for (i = 1; i <= n; ++i) if (dirs[i] != "") layer_of[dirs[i]] = rank
      ++rank
    }
    bad = 0
  }
  # The folder of a path that is a layer: the longest leading run of its
  # folders named in the list, or "" where none is.
  function folder_of(path,   parts, n, i, prefix, found) {
    n = split(path, parts, "/")
    prefix = ""; found = ""
    for (i = 1; i < n; ++i) {
      prefix = (prefix == "" ? parts[i] : prefix "/" parts[i])
      if (prefix in layer_of) found = prefix
    }
    return found
  }
  {
    file = $0
    own = folder_of(file)
    if (own == "") next
    stem = file; sub(/\.[a-z]+$/, "", stem)
    if (stem !~ /_test$/ && file !~ /\.inc$/) modules[own, stem] = 1
    if (!(own in counted)) { counted[own] = 1; folders[++nf] = own }
    line_no = 0
    while ((getline text < file) > 0) {
      ++line_no
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
      target = text
      sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      to = folder_of(target)
      if (to == "") continue
      if (layer_of[to] > layer_of[own]) {
        printf "%s:%d: includes %s, of the layer %s above its own (%s)\n", file, line_no, target, to, own
        bad = 1
      }
    }
    close(file)
  }
  END {
    for (i = 1; i <= nf; ++i) {
      count = 0
      for (key in modules) { split(key, k, SUBSEP); if (k[1] == folders[i]) ++count }
      if (count > 15) { printf "%s: %d modules, more than 15\n", folders[i], count; bad = 1 }
    }
    exit bad
  }'
