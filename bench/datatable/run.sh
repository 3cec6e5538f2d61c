#!/usr/bin/env bash
# Builds the DataTable benchmark (the app shell around a page with 20,000 rows) and runs it in a
# throw-away desktop session, printing time to first render and time per scroll step with their
# ratios to a plain table and to the frame budget. Not part of the test command.
#
#   bench/datatable/run.sh [--build-dir DIR]
exec "$(dirname "$0")/../page_bench.sh" datatable "$@"
