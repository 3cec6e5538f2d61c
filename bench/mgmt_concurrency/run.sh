#!/usr/bin/env bash
# Builds the management-call benchmark and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS
# names, or a throw-away node started here with scripts/test-peers.sh. Prints 200 concurrent GET "queues"
# through the core against the same calls in a bare curl multi loop, their ratio, and the calls one at a
# time. Not part of the test command.
#
#   bench/mgmt_concurrency/run.sh [--build-dir DIR] [-- --calls N --queues N --rounds N --timeout-ms N]

exec "$(dirname "$0")/../against_peers.sh" velmora-bench-mgmt-concurrency "$@"
