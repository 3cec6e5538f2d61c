#!/usr/bin/env bash
# Builds the stream-read benchmark and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or
# a throw-away node started here with scripts/test-peers.sh. Publishes 10,000 messages into a stream of its own
# and reads them all with read_stream through the dispatcher and with a minimal rabbitmq-c consumer, in
# alternating rounds; prints both rates and their ratio. Not part of the test command.
#
#   bench/stream_read/run.sh [--build-dir DIR] [-- --messages N --size BYTES --rounds N]

exec "$(dirname "$0")/../against_peers.sh" velmora-bench-stream-read "$@"
