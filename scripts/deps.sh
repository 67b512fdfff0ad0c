#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (the tests' throwaway PostgreSQL and
# ClickHouse servers, wrk, nginx and HAProxy for the server's load figures; Boost for the server's
# transport; libsodium, node and chromium for the operator console and its browser test), only when
# one is missing (ImageMagick for scripts/screenshots). Sourced by play and test.
PUZZLE_PACKAGES=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libssl-dev libsqlite3-dev libpq-dev
  libstb-dev libzip-dev libgtest-dev libgmock-dev libbenchmark-dev sqlite3 openssl
  postgresql-15 clickhouse-server curl wrk libboost-dev nginx haproxy
  libsodium-dev nodejs chromium imagemagick)

puzzle_install_deps() {
  local missing=()
  for p in "${PUZZLE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # The console's browser test installs its pinned puppeteer-core with npm; some nodejs builds
  # carry npm themselves (and conflict with Debian's npm package).
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# puzzle_build DIR [cmake args...] [-- targets...]: configures (again, so the given options apply
# to a folder made before), then an incremental build of everything or of the given targets.
puzzle_build() {
  local dir="$1"; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$PUZZLE_ROOT" -B "$dir" -G Ninja "${args[@]}"
  elif [ ${#args[@]} -gt 0 ]; then
    cmake -S "$PUZZLE_ROOT" -B "$dir" "${args[@]}" >/dev/null
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}
