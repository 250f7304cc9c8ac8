#!/usr/bin/env bash
# The rules of the layout that a compiler cannot see, checked with grep:
# 1. Only the grid model (which makes the cells from the entries), its own test and
#    the slide delegate (which draws the cells) know the grid's columns, its state
#    words and its status texts; everyone else, tests and benchmarks included,
#    speaks RowState and reads the typed entries. (The language test only checks
#    that the status texts are translated.)
# 2. No layer includes from a layer above it: shell <- i18n <- encoder <- engine <-
#    intake, with ui and cli on top. The desktop integration sits on the engine,
#    beside intake: integration/bus (headless) <- integration/tray (widgets), and
#    neither includes from intake, ui, cli or app. The build refuses these includes too.
# 3. Only the desktop integration speaks D-Bus: nothing else includes QtDBus (tests
#    reach it through tests/support) or names logind's service, and the integration
#    names logind's service in one place only, integration/bus/logind.h.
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

gateway='^(engine/videogridmodel\.(cpp|h)|engine/entryrows\.cpp|engine/gridcolumn\.h|engine/statewords\.h|ui/slides/slidedelegate\.cpp|tests/tst_videogridmodel\.cpp|tests/tst_languages\.cpp):'
offend "$(grep -rnE '\b(nx_[a-z_]+|NxProgressColumn1|GridColumnCount|StateWord::|StatusText::)|(gridcolumn|statewords)\.h' \
            --include='*.cpp' --include='*.h' shell i18n encoder engine intake integration ui cli app tests bench fuzz | grep -vE "$gateway")" \
       "Grid columns, state words or status texts outside the grid model, its test and the slide delegate:"

includes() { grep -rnE "^#include \"($2)/" $1 2>/dev/null; }
offend "$(includes 'shell' 'i18n|encoder|engine|intake|integration|ui|cli|app')" "shell includes from a layer above it:"
offend "$(includes 'i18n' 'encoder|engine|intake|integration|ui|cli|app')" "i18n includes from a layer above it:"
offend "$(includes 'encoder' 'engine|intake|integration|ui|cli|app')" "encoder includes from a layer above it:"
offend "$(includes 'engine' 'intake|integration|ui|cli|app')" "engine includes from a layer above it:"
offend "$(includes 'intake' 'integration|ui|cli|app')" "intake includes from a layer above it:"
offend "$(includes 'integration/bus' 'intake|integration/tray|ui|cli|app')" "integration/bus includes from a layer above or beside it:"
offend "$(includes 'integration/tray' 'intake|ui|cli|app')" "integration/tray includes from a layer above or beside it:"

offend "$(grep -rnE '^#include <(QtDBus|QDBus)' shell i18n encoder engine intake ui cli app tests bench fuzz \
            | grep -v '^tests/support/')" \
       "QtDBus included outside the desktop integration and tests/support:"
offend "$(grep -rnE 'org\.freedesktop\.login1' shell i18n encoder engine intake ui cli app tests bench fuzz \
            | grep -v '^tests/support/')" \
       "logind named outside the desktop integration and tests/support:"
offend "$(grep -rnE 'org\.freedesktop\.login1' integration | grep -v '^integration/bus/logind\.h:')" \
       "logind named in the desktop integration outside integration/bus/logind.h:"

exit $found
