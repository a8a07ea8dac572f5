#!/usr/bin/env bash
# checkexports.sh LIBRARY SRC: every symbol LIBRARY exports belongs to a class, namespace or function
# of SRC marked PIVRA_EXPORT (or is one the compiler or the linker adds: standard library templates,
# function types, the version stamp; Qt's inline functions that an unoptimised build emits; the
# sanitizer's markers). Prints the others and fails when there is one.
set -euo pipefail
lib=$1 src=$2

allowed=$(
  {
    grep -rhoE '^(class|struct) PIVRA_EXPORT [A-Za-z_][A-Za-z0-9_]*' "$src" | awk '{ print $3 }'
    for header in $(grep -rlE '^PIVRA_EXPORT ' "$src"); do
      grep -hoE '^namespace [A-Za-z_][A-Za-z0-9_]*' "$header" | awk '{ print $2 }'
      grep -hE '^PIVRA_EXPORT ' "$header" | sed -E 's/\(.*//' | awk '{ print $NF }' | tr -d '*&'
    done
    printf '%s\n' std __gnu_cxx bool void pivra_file_version_stamp _edata _end __bss_start _init _fini
  } | sort -u
)

others=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
  sed -E 's/^(typeinfo name for|typeinfo for|vtable for|non-virtual thunk to|virtual thunk to|guard variable for|VTT for) //' |
  sed -E 's/^(const |volatile )*//' |
  awk -v allowed="$allowed" '
    BEGIN { n = split(allowed, list, "\n"); for (i = 1; i <= n; i++) ok[list[i]] = 1 }
    /^__odr_asan/ { next }
    { name = $0; sub(/[(<: ].*/, "", name); if (!(name in ok) && name !~ /^Q[A-Z][A-Za-z]*$/) print $0 }')
if [ -n "$others" ]; then
  echo "$others"
  echo "exports: the symbols above are not marked PIVRA_EXPORT"
  exit 1
fi
echo "exports: $(nm -D --defined-only "$lib" | wc -l) symbols, all of marked classes and functions"
