#!/usr/bin/env bash
# Throwaway PostgreSQL and ClickHouse servers for the tests, in temporary folders on loopback
# ports. Sourced by scripts/test:
#   puzzle_stores_start   starts both, exports PUZZLE_TEST_POSTGRES_URL and PUZZLE_TEST_CLICKHOUSE_URL
#   puzzle_stores_stop    stops them and removes their folders (safe to call twice; put it in a trap)
# puzzle_stores_start also starts a PostgreSQL primary with a synchronous standby for the failover
# test (puzzle_pg_pair_start): PUZZLE_TEST_PG_PRIMARY_URL, PUZZLE_TEST_PG_STANDBY_URL and
# PUZZLE_TEST_PG_PAIR_DIR. The test uses the pair up (it kills the primary and promotes the standby);
# `scripts/stores.sh --pg-pair-reset DIR` makes it anew on the same ports.
# Run directly (`scripts/stores.sh`) it starts both, prints the two variables and waits until
# interrupted, for running the store tests by hand.
PUZZLE_PG_BIN="${PUZZLE_PG_BIN:-/usr/lib/postgresql/15/bin}"
PUZZLE_STORES_DIR=""

# A port nothing listens on (bash's /dev/tcp answers "refused" for a free one).
puzzle_free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 30000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

puzzle_pg_start() {
  local dir="$PUZZLE_STORES_DIR/pg" port
  port="$(puzzle_free_port)" || return 1
  mkdir -p "$dir"
  local as=()
  # PostgreSQL refuses to run as root: the cluster belongs to an unprivileged user.
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
    chown postgres "$PUZZLE_STORES_DIR" "$dir"
    as=(runuser -u postgres --)
  fi
  "${as[@]}" "$PUZZLE_PG_BIN/initdb" -D "$dir/data" -A trust -U postgres --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log"; return 1; }
  "${as[@]}" "$PUZZLE_PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=300 -c shared_buffers=64MB" start \
    >/dev/null || { cat "$dir/server.log"; return 1; }
  export PUZZLE_TEST_POSTGRES_URL="postgresql://postgres@127.0.0.1:$port/postgres"
}

puzzle_ch_try() {
  local dir="$PUZZLE_STORES_DIR/ch" http tcp
  http="$(puzzle_free_port)" || return 1
  tcp="$(puzzle_free_port)" || return 1
  mkdir -p "$dir/data" "$dir/tmp" "$dir/log"
  cat >"$dir/config.xml" <<XML
<yandex>
  <logger><level>warning</level><log>$dir/log/server.log</log><errorlog>$dir/log/error.log</errorlog><console>0</console></logger>
  <http_port>$http</http_port>
  <tcp_port>$tcp</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <path>$dir/data/</path>
  <tmp_path>$dir/tmp/</tmp_path>
  <users_config>$dir/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <mark_cache_size>67108864</mark_cache_size>
</yandex>
XML
  cat >"$dir/users.xml" <<XML
<yandex>
  <profiles><default></default></profiles>
  <users><default><password></password><networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota></default></users>
  <quotas><default></default></quotas>
</yandex>
XML
  /usr/sbin/clickhouse-server --config-file="$dir/config.xml" >"$dir/log/stdout.log" 2>&1 &
  echo $! >"$dir/pid"
  # A loaded machine can take a minute to bring it up.
  for _ in $(seq 1 1200); do
    if curl -sf "http://127.0.0.1:$http/?query=SELECT%201" >/dev/null 2>&1; then
      export PUZZLE_TEST_CLICKHOUSE_URL="clickhouse://127.0.0.1:$http"
      return 0
    fi
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "ClickHouse did not start:"; tail -20 "$dir/log/error.log" "$dir/log/stdout.log" 2>/dev/null
  return 1
}

# One more try on fresh ports: a port taken between the check and the bind fails a start.
puzzle_ch_start() {
  puzzle_ch_try && return 0
  local dir="$PUZZLE_STORES_DIR/ch"
  if [ -f "$dir/pid" ]; then kill -9 "$(cat "$dir/pid")" 2>/dev/null || true; fi
  rm -rf "$dir"
  echo "ClickHouse: trying once more on other ports"
  puzzle_ch_try
}

# A primary and its synchronous standby on loopback, in "$1" (ports in "$1/ports": primary standby).
# Every commit the primary acknowledges is on the standby's disk too. The standby's own settings
# name no standby of its own, so once promoted it commits alone.
puzzle_pg_pair_make() {
  local dir="$1" primary standby
  read -r primary standby <"$dir/ports"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
    chown postgres "$dir"
    as=(runuser -u postgres --)
  fi
  "${as[@]}" "$PUZZLE_PG_BIN/initdb" -D "$dir/primary" -A trust -U postgres --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log"; return 1; }
  cat >>"$dir/primary/postgresql.conf" <<CONF
port = $primary
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
max_connections = 200
shared_buffers = 32MB
wal_level = replica
max_wal_senders = 5
synchronous_standby_names = '*'
synchronous_commit = on
CONF
  "${as[@]}" "$PUZZLE_PG_BIN/pg_ctl" -D "$dir/primary" -l "$dir/primary.log" -w -t 60 start >/dev/null ||
    { cat "$dir/primary.log"; return 1; }
  "${as[@]}" "$PUZZLE_PG_BIN/pg_basebackup" -D "$dir/standby" -R -X stream -h 127.0.0.1 -p "$primary" -U postgres \
    >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log"; return 1; }
  cat >>"$dir/standby/postgresql.conf" <<CONF
port = $standby
synchronous_standby_names = ''
CONF
  "${as[@]}" "$PUZZLE_PG_BIN/pg_ctl" -D "$dir/standby" -l "$dir/standby.log" -w -t 60 start >/dev/null ||
    { cat "$dir/standby.log"; return 1; }
  local state=""
  for _ in $(seq 1 300); do
    state="$("$PUZZLE_PG_BIN/psql" -XAtq "postgresql://postgres@127.0.0.1:$primary/postgres" \
      -c "SELECT sync_state FROM pg_stat_replication" 2>/dev/null || true)"
    [ "$state" = "sync" ] && break
    sleep 0.1
  done
  [ "$state" = "sync" ] || { echo "the standby did not become synchronous:"; tail -20 "$dir/standby.log"; return 1; }
}

# Stops what runs of the pair in "$1" (a killed primary leaves nothing to stop).
puzzle_pg_pair_halt() {
  local dir="$1" as=() node
  [ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
  for node in primary standby; do
    [ -f "$dir/$node/postmaster.pid" ] || continue
    # A killed primary leaves its pid file, and the number may belong to another process by now:
    # stop only a postmaster of this very folder.
    local pid
    pid="$(head -1 "$dir/$node/postmaster.pid")"
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$dir/$node"; then
      "${as[@]}" "$PUZZLE_PG_BIN/pg_ctl" -D "$dir/$node" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
}

puzzle_pg_pair_export() {
  local dir="$1" primary standby
  read -r primary standby <"$dir/ports"
  export PUZZLE_TEST_PG_PRIMARY_URL="postgresql://postgres@127.0.0.1:$primary/postgres"
  export PUZZLE_TEST_PG_STANDBY_URL="postgresql://postgres@127.0.0.1:$standby/postgres"
  export PUZZLE_TEST_PG_PAIR_DIR="$dir"
}

puzzle_pg_pair_start() {
  local dir="$PUZZLE_STORES_DIR/pair" primary standby attempt
  mkdir -p "$dir"
  # A port found free may be taken by another process before the server binds it: new ports then.
  for attempt in 1 2 3; do
    primary="$(puzzle_free_port)" || return 1
    standby="$(puzzle_free_port)" || return 1
    echo "$primary $standby" >"$dir/ports"
    if puzzle_pg_pair_make "$dir" >"$dir/make.log" 2>&1; then
      puzzle_pg_pair_export "$dir"
      return 0
    fi
    puzzle_pg_pair_halt "$dir"
    rm -rf "$dir/primary" "$dir/standby"
  done
  cat "$dir/make.log"
  return 1
}

# The pair anew in the same folder and on the same ports, whatever state it was left in.
puzzle_pg_pair_reset() {
  local dir="$1"
  [ -f "$dir/ports" ] || { echo "$dir holds no PostgreSQL pair"; return 1; }
  puzzle_pg_pair_halt "$dir"
  rm -rf "$dir/primary" "$dir/standby"
  puzzle_pg_pair_make "$dir"
}

puzzle_stores_start() {
  PUZZLE_STORES_DIR="$(mktemp -d /tmp/puzzle-stores.XXXXXX)"
  chmod 755 "$PUZZLE_STORES_DIR"
  puzzle_pg_start || return 1
  puzzle_ch_start || return 1
  puzzle_pg_pair_start || return 1
}

puzzle_stores_stop() {
  [ -n "$PUZZLE_STORES_DIR" ] && [ -d "$PUZZLE_STORES_DIR" ] || return 0
  local dir="$PUZZLE_STORES_DIR"
  if [ -f "$dir/pg/data/postmaster.pid" ]; then
    local as=()
    [ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
    "${as[@]}" "$PUZZLE_PG_BIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/ch/pid" ]; then
    local pid; pid="$(cat "$dir/ch/pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  [ -f "$dir/pair/ports" ] && puzzle_pg_pair_halt "$dir/pair"
  rm -rf "$dir"
  PUZZLE_STORES_DIR=""
  unset PUZZLE_TEST_POSTGRES_URL PUZZLE_TEST_CLICKHOUSE_URL
  unset PUZZLE_TEST_PG_PRIMARY_URL PUZZLE_TEST_PG_STANDBY_URL PUZZLE_TEST_PG_PAIR_DIR
}

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = "--pg-pair-reset" ]; then
  set -euo pipefail
  puzzle_pg_pair_reset "${2:?usage: scripts/stores.sh --pg-pair-reset DIR}"
  exit 0
fi

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  trap puzzle_stores_stop EXIT
  trap 'exit 130' INT TERM
  puzzle_stores_start
  echo "export PUZZLE_TEST_POSTGRES_URL=$PUZZLE_TEST_POSTGRES_URL"
  echo "export PUZZLE_TEST_CLICKHOUSE_URL=$PUZZLE_TEST_CLICKHOUSE_URL"
  echo "export PUZZLE_TEST_PG_PRIMARY_URL=$PUZZLE_TEST_PG_PRIMARY_URL"
  echo "export PUZZLE_TEST_PG_STANDBY_URL=$PUZZLE_TEST_PG_STANDBY_URL"
  echo "export PUZZLE_TEST_PG_PAIR_DIR=$PUZZLE_TEST_PG_PAIR_DIR"
  # wait returns at once on a signal, so the trap stops the servers without delay
  while true; do sleep 3600 & wait $!; done
fi
