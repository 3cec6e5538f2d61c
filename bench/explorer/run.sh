#!/usr/bin/env bash
# Runs the explorer benchmark: the real app driven through WebDriver against the test node (see bench.mjs).
# Not part of the test command.
#
#   bench/explorer/run.sh [--build-dir DIR] [-- --rounds N]
exec "$(dirname "$0")/../ui_against_peers.sh" explorer "$@"
