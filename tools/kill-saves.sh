#!/usr/bin/env bash
# Kills the program's real saves at random moments, many times over: a document (replaced, and
# written in place through a hard link) and every data file, each time checking that the file
# holds its old bytes or its new ones with the matching attributes (or, in place, that the backup
# holds the old ones). The kills are shared out over the targets as in the tests.
# Usage: tools/kill-saves.sh <build folder> [kills, 200] [document MiB, 100] [seed, 23]
set -euo pipefail
build=$(cd "$1" && pwd)
export TOVAREL_SURVIVAL_KILLS=${2:-200} TOVAREL_SURVIVAL_MIB=${3:-100} TOVAREL_SURVIVAL_SEED=${4:-23}
export QT_QPA_PLATFORM=offscreen
exec "$build/tests/test_survival" --gtest_filter='Targets/KilledSave.*'
