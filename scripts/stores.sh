#!/usr/bin/env bash
# Throwaway PostgreSQL and ClickHouse servers for the tests, in temporary folders on loopback
# ports. Sourced by scripts/test:
#   puzzle_stores_start   starts both, exports PUZZLE_TEST_POSTGRES_URL and PUZZLE_TEST_CLICKHOUSE_URL
#   puzzle_stores_stop    stops them and removes their folders (safe to call twice; put it in a trap)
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

puzzle_ch_start() {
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
  for _ in $(seq 1 300); do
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

puzzle_stores_start() {
  PUZZLE_STORES_DIR="$(mktemp -d /tmp/puzzle-stores.XXXXXX)"
  chmod 755 "$PUZZLE_STORES_DIR"
  puzzle_pg_start || return 1
  puzzle_ch_start || return 1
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
  rm -rf "$dir"
  PUZZLE_STORES_DIR=""
  unset PUZZLE_TEST_POSTGRES_URL PUZZLE_TEST_CLICKHOUSE_URL
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  trap puzzle_stores_stop EXIT
  trap 'exit 130' INT TERM
  puzzle_stores_start
  echo "export PUZZLE_TEST_POSTGRES_URL=$PUZZLE_TEST_POSTGRES_URL"
  echo "export PUZZLE_TEST_CLICKHOUSE_URL=$PUZZLE_TEST_CLICKHOUSE_URL"
  # wait returns at once on a signal, so the trap stops the servers without delay
  while true; do sleep 3600 & wait $!; done
fi
