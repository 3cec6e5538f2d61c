#!/usr/bin/env bash
# Builds the topology benchmark (the app shell around a page that lays out and draws 300 exchanges
# and queues with 1,000 bindings) and runs it in a throw-away desktop session, printing the median
# time to the painted frame of the view's code and of a plain SVG of as many boxes and lines, and
# their ratio. Not part of the test command.
#
#   bench/topology/run.sh [--build-dir DIR]
exec "$(dirname "$0")/../page_bench.sh" topology "$@"
