#!/usr/bin/env bash
# Runs the queue tab's Peek benchmark: the real app driven through WebDriver against the test node (see
# bench.mjs). Not part of the test command.
#
#   bench/queue_peek/run.sh [--build-dir DIR] [-- --rounds N]
exec "$(dirname "$0")/../ui_against_peers.sh" queue_peek "$@"
