#!/usr/bin/env bash
# The library's folders include only what lies below them: base <- services <- jsapi <- handlers, and
# widgets uses base and services; nothing under src/ includes the state tests steer (control/), the
# stand-in store server (storestub/) or the test support (support/). Prints each include that breaks
# this and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' src | awk '
  BEGIN {
    allowed["base"] = " base "
    allowed["services"] = " base services "
    allowed["jsapi"] = " base services jsapi "
    allowed["handlers"] = " base services jsapi handlers "
    allowed["widgets"] = " base services widgets "
    split("base services jsapi handlers widgets", names, " ")
    for (i in names) layer[names[i]] = 1
    split("control storestub support ..", names, " ")
    for (i in names) banned[names[i]] = 1
  }
  {
    split($0, part, ":")
    file = part[1]
    target = $0
    sub(/^[^:]*:[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]/, "", target)
    sub(/[">].*/, "", target)
    if (index(target, "/") == 0) next
    top = substr(target, 1, index(target, "/") - 1)
    split(file, path, "/")
    folder = path[2]
    if (top in banned) {
      printf "%s:%s: includes %s (not for the library)\n", file, part[2], target
      bad = 1
    } else if ((top in layer) && index(allowed[folder], " " top " ") == 0) {
      printf "%s:%s: %s/ includes %s, from a folder above it\n", file, part[2], folder, target
      bad = 1
    }
  }
  END {
    if (bad) {
      print "layers: includes out of place (base <- services <- jsapi <- handlers; widgets uses base and services)"
      exit 1
    }
    print "layers: every include of src/ in its place"
  }'
