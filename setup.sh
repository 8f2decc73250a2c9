#!/usr/bin/env bash
# Sets up a Debian 12 machine for Korvane (as root), builds it, and either
# plays it or runs every test.
#   bash setup.sh play    install, build, start the game
#   bash setup.sh test    install, build and test: sanitizer builds, then the Release one
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libcurl4-openssl-dev
  libtinyxml-dev libminizip-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev libvorbisidec-dev
  libvorbis-dev libcairo2-dev libfreetype-dev fonts-dejavu-core libpixman-1-dev
  xvfb xauth locales xdotool x11-apps
  clang libclang-rt-14-dev
)

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing; run as root to install them: ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The value model's tests run under a German numeric locale (a decimal comma).
install_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ "$(id -u)" -eq 0 ] || return 0
  [ -f /etc/locale.gen ] || return 0
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
}

jobs=$(nproc)

# Players get the Release build (-O3). Without a build type CMake makes
# RelWithDebInfo, which the sanitizer builds keep for their stack traces.
release=(-DCMAKE_BUILD_TYPE=Release)
# CI holds every build it makes to zero warnings.
werror=(-DKORVANE_WERROR=ON)

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

run_tests() {
  local dir=$1
  shift
  (cd "$dir" && "$@" ctest --output-on-failure -j"$jobs" --timeout 600)
}

# ThreadSanitizer cannot map its shadow memory when the kernel randomises
# addresses with many bits; run it with randomisation off where that is allowed.
no_aslr() {
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    echo setarch "$(uname -m)" -R
  fi
}

# The loaders of outside data (images, font definitions, XML, the media
# archive, sounds and the WAV cache, the player list, question texts, host
# scripts, dialog definitions, the text table) under libFuzzer for a short
# while each, in a clang build of their own.
run_fuzzers() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=address \
    -DKORVANE_BUILD_BENCH=OFF "${werror[@]}" >/dev/null
  cmake --build build-fuzz --target korvane-fuzzers -j"$jobs"
  fuzz/run.sh build-fuzz 12
}

case "${1:-}" in
  play)
    install_packages
    build build "${release[@]}"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec build/run/korvane
    fi
    echo "setup: no display here; running the game headless for a few seconds"
    build/run/korvane --headless --frames 300 --screenshot "$PWD/korvane-screenshot.png"
    ;;
  test)
    install_packages
    install_locale
    build build-asan -DKORVANE_SANITIZE=address -DKORVANE_BUILD_BENCH=OFF "${werror[@]}"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      run_tests build-asan
    build build-tsan -DKORVANE_SANITIZE=thread -DKORVANE_BUILD_BENCH=OFF "${werror[@]}"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp run_tests build-tsan $(no_aslr)
    run_fuzzers
    # The build players get, with the short benchmark run measuring it too.
    build build "${release[@]}" "${werror[@]}"
    run_tests build
    ;;
  *)
    echo "usage: bash setup.sh play|test" >&2
    exit 2
    ;;
esac
