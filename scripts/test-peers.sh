#!/usr/bin/env bash
# Starts and stops the real peers the tests talk to: one RabbitMQ 3.10 node on 127.0.0.1 with every
# listener the tests need, all its state (configuration, certificates, data, logs, Erlang cookie) in
# one folder, on free ports, with its own port mapper, so runs side by side never meet; and a private
# OpenSSH server on 127.0.0.1 (its host keys, configuration and log in DIR/ssh) for the SSH tunnels.
#
#   scripts/test-peers.sh start DIR   boots the node and the SSH server, waits until both serve, creates
#                                     the test users and writes DIR/peers.env (the contract the tests read)
#                                     and DIR/rabbitmqctl
#   scripts/test-peers.sh stop DIR    kills the node's and the SSH server's process groups and removes the
#                                     SSH test user (the folder stays, with its logs)
#
# Both run as plain processes in sessions of their own (setsid), never as system services.
set -euo pipefail

rabbitmq_bin=/usr/lib/rabbitmq/bin
ready_seconds=${VELMORA_PEERS_READY_SECONDS:-90}

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}

(($# == 2)) || usage
action=$1
dir=$2
case "$action" in start | stop) ;; *) usage ;; esac

# The env file is read line by line and sourced by shells, unquoted: keep every value free of
# characters a shell or a line reader would treat specially.
case "$dir" in
  *[!A-Za-z0-9._/-]*) echo "test-peers: the folder name may hold only letters, digits and . _ / -" >&2; exit 2 ;;
esac
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

log() { echo "test-peers: $*" >&2; }

stop_node() {
  local pgid
  pgid=$(cat "$dir/node.pgid" 2>/dev/null) || return 0
  # "kill -- -1" would reach every process of the user: only a real group number.
  [[ $pgid =~ ^[1-9][0-9]*$ ]] && ((pgid > 1)) || return 0
  # The port mapper runs in the same group (started below, in the foreground), so nothing outlives this.
  kill -KILL -- "-$pgid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 -- "-$pgid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$dir/node.pgid"
}

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi

# The SSH server runs as root (it checks passwords and switches to the test user); its user exists only
# for one peer set, so two sets on one machine never reset each other's password.
stop_sshd() {
  local pgid user
  # Both values come from files and are used as root: only a process group number and a user this script names.
  if pgid=$(cat "$dir/ssh/sshd.pgid" 2>/dev/null) && [[ $pgid =~ ^[1-9][0-9]*$ ]] && ((pgid > 1)); then
    $sudo kill -KILL -- "-$pgid" 2>/dev/null || true
    for _ in $(seq 100); do
      $sudo kill -0 -- "-$pgid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -f "$dir/ssh/sshd.pgid"
  if user=$(cat "$dir/ssh/user" 2>/dev/null) && [[ $user =~ ^velmora-ssh-[0-9a-f]{8}$ ]] && id -u "$user" >/dev/null 2>&1; then
    # Each connection's processes run in a session of their own, out of the server's group: a tunnel still
    # open would keep them, and with them the user, alive. They are the only processes of this user.
    local pids
    for _ in $(seq 100); do
      pids=$(ps -o pid= -u "$user" 2>/dev/null | tr -d ' ' | tr '\n' ' ') || true
      [ -n "${pids// /}" ] || break
      # shellcheck disable=SC2086 # one argument per process id
      $sudo kill -KILL $pids 2>/dev/null || true
      sleep 0.05
    done
    $sudo userdel "$user" 2>/dev/null || log "could not remove the test user $user"
  fi
  rm -f "$dir/ssh/user"
}

if [ "$action" = stop ]; then
  stop_node
  stop_sshd
  exit 0
fi

for tool in openssl python3 curl "$rabbitmq_bin/rabbitmq-server" epmd /usr/sbin/sshd ssh-keygen /usr/sbin/useradd /usr/sbin/chpasswd; do
  command -v "$tool" >/dev/null || { log "$tool is not installed"; exit 127; }
done

if pgid=$(cat "$dir/node.pgid" 2>/dev/null) && [ -n "$pgid" ] && kill -0 -- "-$pgid" 2>/dev/null; then
  log "a node from $dir is still running; stop it first"
  exit 1
fi
rm -f "$dir/node.pgid"
rm -f "$dir/peers.env"
chmod 700 "$dir"

# A start that fails or is interrupted leaves no node behind.
started=0
on_exit() {
  local status=$?
  if ((!started)); then
    stop_node
    # The SSH server's start may still be under way: let it finish, so nothing it makes is left behind.
    if [ -n "${sshd_start:-}" ]; then
      wait "$sshd_start" 2>/dev/null || true
    fi
    stop_sshd
  fi
  exit "$status"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

make_certificates() {
  local certs=$dir/certs
  rm -rf "$certs"
  mkdir -p "$certs"
  local days=30
  serial() { echo "0x$(openssl rand -hex 8)"; }

  make_ca() { # name, common name
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$certs/$1.key" -out "$certs/$1.pem" -days "$days" \
      -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      2>/dev/null
  }
  make_leaf() { # name, common name, extensions
    openssl req -new -newkey rsa:2048 -nodes -keyout "$certs/$1.key" -out "$certs/$1.csr" -subj "/CN=$2" 2>/dev/null
    printf '%s\n' "$3" >"$certs/$1.ext"
    openssl x509 -req -in "$certs/$1.csr" -CA "$certs/ca.pem" -CAkey "$certs/ca.key" -set_serial "$(serial)" \
      -days "$days" -extfile "$certs/$1.ext" -out "$certs/$1.pem" 2>/dev/null
    rm -f "$certs/$1.csr" "$certs/$1.ext"
  }

  make_ca ca "Velmora Test CA"
  # Signs nothing the node uses: a client that trusts only this one must refuse the node.
  make_ca other-ca "Velmora Other Test CA" &
  local other_ca=$!
  make_leaf server localhost "basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1" &
  local server=$!
  make_leaf client velmora-cert "basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=clientAuth" &
  local client=$!
  # The OAuth 2 backend checks token signatures against the public half, under the key id velmora-test.
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$certs/oauth-signing-key.pem" 2>/dev/null
  openssl pkey -in "$certs/oauth-signing-key.pem" -pubout -out "$certs/oauth-signing-public.pem"
  wait "$other_ca" && wait "$server" && wait "$client"
  chmod 600 "$certs"/*.key "$certs/oauth-signing-key.pem"
}

# COUNT ports the kernel calls free right now, all held at once so none repeats.
pick_ports() { # count
  python3 -c '
import socket, sys
sockets = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    sockets.append(s)
print(" ".join(str(s.getsockname()[1]) for s in sockets))
' "$1"
}

write_config() {
  local certs=$dir/certs
  mkdir -p "$dir/home" "$dir/mnesia" "$dir/log"
  : >"$dir/rabbitmq-env.conf"
  echo "[rabbitmq_management,rabbitmq_stream,rabbitmq_stream_management,rabbitmq_shovel,rabbitmq_shovel_management,rabbitmq_federation,rabbitmq_federation_management,rabbitmq_auth_mechanism_ssl,rabbitmq_auth_backend_oauth2]." \
    >"$dir/enabled_plugins"
  echo "[]." >"$dir/advanced.config"
  cat >"$dir/rabbitmq.conf" <<EOF
# The administrator exists from the first boot on; the other test users are made through the API.
default_user = velmora-admin
default_pass = $admin_password
default_user_tags.administrator = true
default_permissions.configure = .*
default_permissions.read = .*
default_permissions.write = .*
default_vhost = /

listeners.ssl.default = 127.0.0.1:$amqps_port
ssl_options.cacertfile = $certs/ca.pem
ssl_options.certfile = $certs/server.pem
ssl_options.keyfile = $certs/server.key
ssl_options.verify = verify_peer
ssl_options.fail_if_no_peer_cert = false
auth_mechanisms.1 = PLAIN
auth_mechanisms.2 = AMQPLAIN
auth_mechanisms.3 = EXTERNAL
ssl_cert_login_from = common_name

# Internal users first; a password the internal backend refuses is then tried as an OAuth 2 token.
auth_backends.1 = internal
auth_backends.2 = rabbit_auth_backend_oauth2
auth_oauth2.resource_server_id = rabbitmq
auth_oauth2.default_key = velmora-test
auth_oauth2.signing_keys.velmora-test = $certs/oauth-signing-public.pem

management.tcp.ip = 127.0.0.1
management.tcp.port = $http_port
management.ssl.ip = 127.0.0.1
management.ssl.port = $https_port
management.ssl.cacertfile = $certs/ca.pem
management.ssl.certfile = $certs/server.pem
management.ssl.keyfile = $certs/server.key
management.ssl.verify = verify_peer
management.ssl.fail_if_no_peer_cert = true
# Per-publisher figures: without them an exchange lists no "incoming" channels.
management.rates_mode = detailed

stream.listeners.tcp.1 = 127.0.0.1:$stream_port
stream.advertised_host = 127.0.0.1
stream.advertised_port = $stream_port

collect_statistics_interval = 1000
log.console = false
log.file.level = info
EOF
}

# Everything the node and the command-line tools read about their surroundings, and nothing of the
# machine's own broker (/etc/rabbitmq, the system cookie, the default ports).
node_environment() {
  cat <<EOF
export HOME=$dir/home
export LC_ALL=C.UTF-8
export PATH=$rabbitmq_bin:/usr/bin:/bin
export RABBITMQ_NODENAME=$node_name
export RABBITMQ_NODE_IP_ADDRESS=127.0.0.1
export RABBITMQ_NODE_PORT=$amqp_port
export RABBITMQ_DIST_PORT=$dist_port
export RABBITMQ_MNESIA_BASE=$dir/mnesia
export RABBITMQ_LOG_BASE=$dir/log
export RABBITMQ_PID_FILE=$dir/rabbitmq.pid
export RABBITMQ_ENABLED_PLUGINS_FILE=$dir/enabled_plugins
export RABBITMQ_CONFIG_FILE=$dir/rabbitmq.conf
export RABBITMQ_ADVANCED_CONFIG_FILE=$dir/advanced.config
export RABBITMQ_CONF_ENV_FILE=$dir/rabbitmq-env.conf
export ERL_EPMD_PORT=$epmd_port
export ERL_EPMD_ADDRESS=127.0.0.1
export ERL_CRASH_DUMP=$dir/log/erl_crash.dump
# The command-line tools take any free port of their own (the default is a range of eleven shared by
# every node on the machine) and, like the node, start no port mapper of their own.
export RABBITMQ_CTL_DIST_PORT_MIN=0
export RABBITMQ_CTL_DIST_PORT_MAX=0
export RABBITMQ_CTL_ERL_ARGS="-start_epmd false -kernel inet_dist_use_interface {127,0,0,1}"
export RABBITMQ_SERVER_ADDITIONAL_ERL_ARGS="-start_epmd false -kernel inet_dist_use_interface {127,0,0,1}"
EOF
}

port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Starts the node in a session of its own: a port mapper in the foreground of that session (a port
# mapper the node started would detach and outlive a kill of the group), then the node.
launch_node() {
  node_environment >"$dir/node.env"
  rm -f "$dir/node.pgid"
  # shellcheck disable=SC2016 # expanded by the inner shell
  setsid bash -c '
    echo $$ >"$1/node.pgid"
    # The suites beside the node keep every core busy, and on two cores it got as little as 1% of the
    # processor for tens of seconds, past the timeouts of the app it serves. Where the system allows it
    # (as root), its session and processes get a larger share; elsewhere they run as before.
    echo -10 >/proc/self/autogroup 2>/dev/null || true
    renice -n -10 -p $$ >/dev/null 2>&1 || true
    . "$1/node.env"
    cd "$1"
    epmd -port "$ERL_EPMD_PORT" &
    for _ in $(seq 200); do
      (exec 3<>"/dev/tcp/127.0.0.1/$ERL_EPMD_PORT") 2>/dev/null && break
      sleep 0.05
    done
    exec rabbitmq-server
  ' launch "$dir" </dev/null >"$dir/log/console.out" 2>&1 &
  for _ in $(seq 100); do
    [ -s "$dir/node.pgid" ] && return 0
    sleep 0.05
  done
  log "the node's session did not start"
  return 1
}

# The session's leader runs the node until it ends (the port mapper beside it would outlive a failed boot).
node_alive() {
  local pgid
  pgid=$(cat "$dir/node.pgid" 2>/dev/null) || return 1
  kill -0 "$pgid" 2>/dev/null
}

admin_api() { # method, path[, JSON body]
  local method=$1 path=$2 body=${3:-}
  local args=(--silent --show-error --fail --noproxy '*' --max-time 10 --user "velmora-admin:$admin_password" -X "$method")
  [ -n "$body" ] && args+=(-H 'content-type: application/json' --data "$body")
  curl "${args[@]}" "http://127.0.0.1:$http_port$path" >/dev/null
}

# Ready when the management API answers the administrator and every listener accepts connections.
wait_until_ready() {
  local deadline=$((SECONDS + ready_seconds))
  while ((SECONDS < deadline)); do
    node_alive || return 1
    if admin_api GET /api/overview 2>/dev/null &&
      port_open "$amqp_port" && port_open "$amqps_port" && port_open "$https_port" && port_open "$stream_port"; then
      return 0
    fi
    sleep 0.25
  done
  log "the node did not serve within ${ready_seconds}s"
  return 1
}

port_clash() {
  grep -q -i -E 'eaddrinuse|address already in use|failed to start ranch listener|could not start .*listener' \
    "$dir"/log/*.log "$dir/log/console.out" 2>/dev/null
}

# The SSH server: its own host keys (made each run), password and public-key logins on one port, and on a
# second port a login that needs both (a password alone is then only a partial success). It writes
# DIR/ssh/ssh.env, which the env file takes in.
start_sshd() {
  local ssh=$dir/ssh
  rm -rf "$ssh"
  mkdir -p "$ssh/authorized_keys"
  ssh-keygen -q -t ed25519 -N '' -C velmora-test-host -f "$ssh/host_ed25519_key" &
  local ed25519=$!
  ssh-keygen -q -t rsa -b 2048 -N '' -C velmora-test-host -f "$ssh/host_rsa_key" &
  local rsa=$!

  local user password
  user="velmora-ssh-$(openssl rand -hex 4)"
  password=$(openssl rand -hex 16)
  echo "$user" >"$ssh/user"
  $sudo useradd --system --no-create-home --home-dir /nonexistent --shell /bin/sh "$user"
  echo "$user:$password" | $sudo chpasswd
  # The server reads the keys file as the test user: that user's group may pass through the folders to
  # it, nobody else may.
  : >"$ssh/authorized_keys/$user"
  $sudo chgrp "$user" "$dir" "$ssh" "$ssh/authorized_keys" "$ssh/authorized_keys/$user"
  chmod 710 "$dir" "$ssh" "$ssh/authorized_keys"
  chmod 640 "$ssh/authorized_keys/$user"

  local port two_factor_port
  read -r port two_factor_port <<<"$(pick_ports 2)"
  wait "$ed25519" && wait "$rsa"
  cat >"$ssh/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
ListenAddress 127.0.0.1:$two_factor_port
HostKey $ssh/host_ed25519_key
HostKey $ssh/host_rsa_key
PidFile $ssh/sshd.pid
UsePAM no
PasswordAuthentication yes
PubkeyAuthentication yes
KbdInteractiveAuthentication no
PermitRootLogin no
AuthorizedKeysFile $ssh/authorized_keys/%u
StrictModes no
AllowTcpForwarding yes
AllowUsers $user
# Tests log in side by side: never drop a connection for too many logins under way.
MaxStartups 200
X11Forwarding no
PrintMotd no
# DEBUG2 names the signature algorithm of each public-key login, which the tests check.
LogLevel DEBUG2

Match LocalPort $two_factor_port
    AuthenticationMethods password,publickey
EOF
  # The server refuses to start without its privilege separation folder.
  $sudo mkdir -p /run/sshd
  # shellcheck disable=SC2016 # expanded by the inner shell
  $sudo setsid bash -c 'echo $$ >"$1/sshd.pgid"; exec /usr/sbin/sshd -D -f "$1/sshd_config" -E "$1/sshd.log"' \
    launch "$ssh" </dev/null >/dev/null 2>&1 &
  local deadline=$((SECONDS + 10))
  until port_open "$port" && port_open "$two_factor_port"; do
    if ((SECONDS >= deadline)); then
      log "the SSH server did not serve; its log:"
      tail -n 30 "$ssh/sshd.log" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.05
  done

  local ed25519_fingerprint rsa_fingerprint
  ed25519_fingerprint=$(ssh-keygen -l -E sha256 -f "$ssh/host_ed25519_key.pub" | cut -d ' ' -f 2)
  rsa_fingerprint=$(ssh-keygen -l -E sha256 -f "$ssh/host_rsa_key.pub" | cut -d ' ' -f 2)
  # VELMORA_SSH_HOST_KEY_FINGERPRINT is the ed25519 key, the one a client preferring ed25519 is shown.
  cat >"$ssh/ssh.env" <<EOF
VELMORA_SSH_HOST=127.0.0.1
VELMORA_SSH_PORT=$port
VELMORA_SSH_TWO_FACTOR_PORT=$two_factor_port
VELMORA_SSH_USER=$user
VELMORA_SSH_PASSWORD=$password
VELMORA_SSH_AUTHORIZED_KEYS=$ssh/authorized_keys/$user
VELMORA_SSH_HOST_KEY_FINGERPRINT=$ed25519_fingerprint
VELMORA_SSH_HOST_KEY_FINGERPRINTS=$ed25519_fingerprint,$rsa_fingerprint
VELMORA_SSH_LOG=$ssh/sshd.log
EOF
}

write_ctl_wrapper() {
  cat >"$dir/rabbitmqctl" <<EOF
#!/usr/bin/env bash
# rabbitmqctl for the test node in this folder.
. "$dir/node.env"
exec "$rabbitmq_bin/rabbitmqctl" "\$@"
EOF
  chmod 755 "$dir/rabbitmqctl"
}

# Through the management API: each rabbitmqctl call boots a command-line VM, half a second on an idle
# machine but up to 40 s while the project builds beside it.
create_users() {
  admin_api PUT /api/users/velmora-monitor "{\"password\":\"$monitor_password\",\"tags\":\"monitoring\"}"
  admin_api PUT /api/permissions/%2F/velmora-monitor '{"configure":"^$","write":"^$","read":".*"}'
  # Logs in only with its client certificate (EXTERNAL): an empty password hash means no password at all.
  admin_api PUT /api/users/velmora-cert '{"password_hash":"","tags":"administrator"}'
  admin_api PUT /api/permissions/%2F/velmora-cert '{"configure":".*","write":".*","read":".*"}'
}

write_env_file() {
  local certs=$dir/certs
  cat >"$dir/peers.env.part" <<EOF
VELMORA_BROKER_HOST=127.0.0.1
VELMORA_BROKER_AMQP_PORT=$amqp_port
VELMORA_BROKER_AMQPS_PORT=$amqps_port
VELMORA_BROKER_HTTP_PORT=$http_port
VELMORA_BROKER_HTTPS_PORT=$https_port
VELMORA_BROKER_STREAM_PORT=$stream_port
VELMORA_BROKER_NODE=$node_name
VELMORA_BROKER_CTL=$dir/rabbitmqctl
VELMORA_BROKER_ADMIN_USER=velmora-admin
VELMORA_BROKER_ADMIN_PASSWORD=$admin_password
VELMORA_BROKER_MONITOR_USER=velmora-monitor
VELMORA_BROKER_MONITOR_PASSWORD=$monitor_password
VELMORA_BROKER_CERT_USER=velmora-cert
VELMORA_TLS_CA=$certs/ca.pem
VELMORA_TLS_OTHER_CA=$certs/other-ca.pem
VELMORA_TLS_CLIENT_CERT=$certs/client.pem
VELMORA_TLS_CLIENT_KEY=$certs/client.key
VELMORA_TLS_SERVER_CERT=$certs/server.pem
VELMORA_TLS_SERVER_KEY=$certs/server.key
VELMORA_OAUTH_SIGNING_KEY=$certs/oauth-signing-key.pem
VELMORA_OAUTH_SIGNING_KEY_ID=velmora-test
VELMORA_OAUTH_RESOURCE_SERVER_ID=rabbitmq
VELMORA_BROKER_DIR=$dir
VELMORA_BROKER_LOG=$dir/log/$node_name.log
EOF
  cat "$dir/ssh/ssh.env" >>"$dir/peers.env.part"
  # Appears whole or not at all: a reader never sees half a file.
  mv "$dir/peers.env.part" "$dir/peers.env"
}

start_once() {
  read -r amqp_port amqps_port http_port https_port stream_port dist_port epmd_port <<<"$(pick_ports 7)"
  rm -rf "${dir:?}/mnesia" "${dir:?}/log" "${dir:?}/home"
  write_config
  launch_node
  wait_until_ready
}

begin=$SECONDS
node_name="velmora-$(openssl rand -hex 4)@localhost"
admin_password=$(openssl rand -hex 16)
monitor_password=$(openssl rand -hex 16)
make_certificates
# Beside the node's boot, which takes far longer.
start_sshd >"$dir/sshd-start.out" 2>&1 &
sshd_start=$!

# A port picked as free can be taken by someone else before the node binds it: then try once more
# with new ports.
if ! start_once; then
  if node_alive || ! port_clash; then
    log "the node did not start; its log:"
    tail -n 60 "$dir"/log/*.log "$dir/log/console.out" >&2 2>/dev/null || true
    exit 1
  fi
  log "a port was taken meanwhile; starting again on other ports"
  stop_node
  if ! start_once; then
    log "the node did not start; its log:"
    tail -n 60 "$dir"/log/*.log "$dir/log/console.out" >&2 2>/dev/null || true
    exit 1
  fi
fi
if ! wait "$sshd_start"; then
  cat "$dir/sshd-start.out" >&2
  exit 1
fi
serving=$SECONDS
write_ctl_wrapper
create_users
write_env_file
started=1
log "SSH server on 127.0.0.1:$(sed -n 's/^VELMORA_SSH_PORT=//p' "$dir/ssh/ssh.env")"
log "RabbitMQ node $node_name ready in $((SECONDS - begin))s, serving after $((serving - begin))s (management on http://127.0.0.1:$http_port)"
