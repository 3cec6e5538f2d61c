#!/usr/bin/env bash
# Builds the message tools benchmark (the app shell around a page with 500 big JSON messages) and runs
# it in a throw-away desktop session, printing decoding and filtering times with their ratios to
# JSON.parse of the same payloads. Not part of the test command.
#
#   bench/messages/run.sh [--build-dir DIR]
exec "$(dirname "$0")/../page_bench.sh" messages "$@"
