#!/usr/bin/env bash
# Fuzzes the map file reader; see scripts/fuzz.sh.
exec "$(dirname "$0")/fuzz.sh" mapfile "$@"
