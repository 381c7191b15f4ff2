# The suite's programs from the one list, programs.txt, for the scripts:
#   source scripts/programs.sh; programs=($(program_names)) ...
# program_names [FOLDER...]: the names, in the list's order (of those
# folders only, when given).
program_names() {
  local list
  list=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/programs.txt
  awk -v folders="$*" '
    BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; ++i) want[f[i]] = 1 }
    /^[^#]/ && NF >= 2 && (n == 0 || ($2 in want)) { print $1 }
  ' "$list"
}
