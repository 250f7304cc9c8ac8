#!/usr/bin/env bash
# The rules of the layout that a compiler cannot see, checked with grep:
# 1. Only the grid model (which makes the cells from the entries), its own test and
#    the slide delegate (which draws the cells) know the grid's columns, its state
#    words and its status texts; everyone else, tests and benchmarks included,
#    speaks RowState and reads the typed entries. (The language test only checks
#    that the status texts are translated.)
# 2. No layer includes from a layer above it: shell <- i18n <- encoder <- engine <-
#    intake, with ui and cli on top. The build refuses these includes too.
# Prints every offending line; exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
found=0

offend() {
  if [ -n "$1" ]; then
    printf '%s\n%s\n\n' "$2" "$1"
    found=1
  fi
}

gateway='^(engine/videogridmodel\.(cpp|h)|engine/entryrows\.cpp|engine/gridcolumn\.h|engine/statewords\.h|ui/slidedelegate\.cpp|tests/tst_videogridmodel\.cpp|tests/tst_languages\.cpp):'
offend "$(grep -rnE '\b(nx_[a-z_]+|NxProgressColumn1|GridColumnCount|StateWord::|StatusText::)|(gridcolumn|statewords)\.h' \
            shell i18n encoder engine intake ui cli app tests bench fuzz | grep -vE "$gateway")" \
       "Grid columns, state words or status texts outside the grid model, its test and the slide delegate:"

includes() { grep -rnE "^#include \"($2)/" $1 2>/dev/null; }
offend "$(includes 'shell' 'i18n|encoder|engine|intake|ui|cli')" "shell includes from a layer above it:"
offend "$(includes 'i18n' 'encoder|engine|intake|ui|cli')" "i18n includes from a layer above it:"
offend "$(includes 'encoder' 'engine|intake|ui|cli')" "encoder includes from a layer above it:"
offend "$(includes 'engine' 'intake|ui|cli')" "engine includes from a layer above it:"
offend "$(includes 'intake' 'ui|cli')" "intake includes from a layer above it:"

exit $found
