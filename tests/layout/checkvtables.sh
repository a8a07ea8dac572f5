#!/usr/bin/env bash
# checkvtables.sh DUMP LIST [--update]: the virtual tables in DUMP (g++ -fdump-lang-class of
# tests/layout/exportedheaders.cpp) of every class named in LIST must be as LIST gives them: the
# operation of each slot, by number. Slots that a Qt class fills are left out of LIST; their numbers
# still hold the other slots in place. With --update, LIST is rewritten from DUMP for the classes it
# names.
set -euo pipefail
dump=$1 list=$2

slots() {
  awk '
    /^Vtable for / { cls = substr($0, 12); open = 1; print cls; next }
    open && /^$/ { open = 0; next }
    open && /^[0-9]+ / {
      slot = $1 / 8 - 2
      name = $0
      sub(/^[0-9]+ +/, "", name)
      sub(/^\(int \(\*\)\(\.\.\.\)\)/, "", name)
      if (name ~ /^-?[0-9]+$/ || name ~ /^\(& _ZTI/) next
      if (name ~ /^Q[A-Za-z0-9_]*::/ || name ~ /^_ZThn[0-9]+_N[0-9]+Q/) next
      # The operation a slot holds, whichever class fills it: an override keeps the layout.
      sub(/^.*::/, "", name)
      printf "  %d %s\n", slot, name
    }' "$dump"
}

# The blocks of the classes named (lines without indent) in LIST, in LIST's order.
wanted() {
  local all=$1
  local block
  grep -v '^ ' "$list" | grep -v '^#' | while read -r cls; do
    block=$(awk -v c="$cls" '$0 == c { found = 1; print; next } /^[^ ]/ { found = 0 } found' <<<"$all")
    if [ -n "$block" ]; then
      echo "$block"
    else
      echo "$cls"
      echo "  missing from the dump"
    fi
  done
}

all=$(slots)
actual=$(wanted "$all")
if [ "${3:-}" = "--update" ]; then
  { grep '^#' "$list"; echo "$actual"; } > "$list.new"
  mv "$list.new" "$list"
  exit 0
fi
if ! diff -u <(grep -v '^#' "$list") <(echo "$actual"); then
  echo "virtual tables differ from $list (above: - listed, + built)"
  exit 1
fi
echo "vtables: $(grep -vc '^[ #]' "$list") classes as listed"
