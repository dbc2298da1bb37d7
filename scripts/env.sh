# Shared by scripts/test and scripts/run: installs what the build needs when
# it is missing, configures and builds, and provides the Wine environment.
set -euo pipefail

VELARIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The compiler: gcc (mingw-w64's GCC, the default) or clang (clang and lld
# for the same target); a clang build has a folder of its own.
VELARIX_COMPILER=${VELARIX_COMPILER:-gcc}
case "$VELARIX_COMPILER" in
  gcc) VELARIX_TOOLCHAIN_FILE="$VELARIX_ROOT/cmake/mingw-w64-x86_64.cmake"; default_build_dir="$VELARIX_ROOT/build" ;;
  clang) VELARIX_TOOLCHAIN_FILE="$VELARIX_ROOT/cmake/clang-x86_64-w64-mingw32.cmake"
    default_build_dir="$VELARIX_ROOT/build-clang" ;;
  *) echo "VELARIX_COMPILER is gcc or clang, not '$VELARIX_COMPILER'" >&2; exit 2 ;;
esac
BUILD_DIR=${VELARIX_BUILD_DIR:-$default_build_dir}
export VELARIX_WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEPREFIX="$VELARIX_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

velarix_install_missing() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v ninja >/dev/null || need+=(ninja-build)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
  command -v x86_64-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-x86-64)
  command -v x86_64-w64-mingw32-widl >/dev/null || need+=(mingw-w64-tools)
  if [ "$VELARIX_COMPILER" = clang ]; then
    command -v clang++ >/dev/null || need+=(clang)
    command -v ld.lld >/dev/null || need+=(lld)
  fi
  command -v wine >/dev/null || need+=(wine)
  [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xauth >/dev/null || need+=(xauth)
  command -v python3 >/dev/null || need+=(python3)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  if [ ${#need[@]} -gt 0 ]; then
    echo "== installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
}

velarix_build() {
  # A build directory made by another generator or for another compiler
  # cannot be switched over: everything but the Wine prefixes is removed
  # and configured anew.
  if [ -f "$BUILD_DIR/CMakeCache.txt" ] &&
     { ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$BUILD_DIR/CMakeCache.txt" ||
       ! grep -qx "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$VELARIX_TOOLCHAIN_FILE" "$BUILD_DIR/CMakeCache.txt"; }; then
    echo "== the build directory was made by another generator or compiler: configuring it anew"
    find "$BUILD_DIR" -mindepth 1 -maxdepth 1 ! -name 'wineprefix*' -exec rm -rf {} +
  fi
  # A configure that failed leaves a cache without a build file: configure again.
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$VELARIX_ROOT" -B "$BUILD_DIR" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$VELARIX_TOOLCHAIN_FILE" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # Arguments name the targets to build (default: all).
  cmake --build "$BUILD_DIR" -j "${VELARIX_JOBS:-$(nproc)}" ${1:+--target "$@"}
}

velarix_wine_prefix() {
  if [ ! -f "$WINEPREFIX/.velarix-ready" ]; then
    echo "== creating the Wine prefix"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # A crash must end the program, not wait on a crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
    # Without a window manager, hiding a managed window waits about 2 s for
    # an answer that never comes: let Wine draw the windows itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.velarix-ready"
  fi
}

VELARIX_XVFB_PID=""
velarix_start_session() {
  # One X display for windows and message boxes, one persistent wineserver.
  local display=99
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  VELARIX_XVFB_PID=$!
  export DISPLAY=":$display"
  export VELARIX_DISPLAY="$DISPLAY"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  # A server left running (by a run that was stopped) serves this session too.
  wineserver -p 2>/dev/null || true
  trap velarix_end_session EXIT
  # Start Wine's background processes (services, desktop) now, detached from
  # our pipes: started by a test they would hold its output open.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

velarix_end_session() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$VELARIX_XVFB_PID" ] && kill "$VELARIX_XVFB_PID" >/dev/null 2>&1 || true
}
