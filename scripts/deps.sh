#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the tests' throwaway PostgreSQL and
# ClickHouse servers, wrk for the server's load figures), only when one is missing. Sourced by play
# and test.
PUZZLE_PACKAGES=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libssl-dev libsqlite3-dev libpq-dev
  libstb-dev libzip-dev libgtest-dev libgmock-dev libbenchmark-dev sqlite3 openssl
  postgresql-15 clickhouse-server curl wrk)

puzzle_install_deps() {
  local missing=()
  for p in "${PUZZLE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# puzzle_build DIR [cmake args...]: configure once, then an incremental build.
puzzle_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$PUZZLE_ROOT" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j"$(nproc)"
}
