#!/usr/bin/env bash
# Builds the transfer benchmark and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or a
# throw-away node started here with scripts/test-peers.sh. Moves 20,000 persistent messages of 64 bytes between
# two classic queues of its own with transfer_messages through the dispatcher, the broker's dynamic shovel and a
# minimal rabbitmq-c loop, in rotating rounds; prints each rate and the throughput ratios. Not part of the test
# command.
#
#   bench/transfer/run.sh [--build-dir DIR] [-- --messages N --size BYTES --rounds N --window N --prefetch N
#                                             --shovel-uri network|direct]

exec "$(dirname "$0")/../against_peers.sh" velmora-bench-transfer "$@"
