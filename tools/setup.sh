# Shared set-up of ./run and ./test: installs the Debian packages that are
# missing and configures and builds a tree. ./run builds the programs in
# build/, ./test everything with the tests in build-test/: each keeps its
# own folder, so switching between them never reconfigures.

HOKUVA_PACKAGES=(
  cmake g++ make pkg-config python3
  libglfw3-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev
  libopenal-dev khronos-api
  libegl-dev libegl-mesa0 libavcodec-dev libavformat-dev libavutil-dev
  libswscale-dev libswresample-dev libpng-dev libimgui-dev
  libltc-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core libtomlplusplus-dev libaubio-dev
  libqm-dsp-dev
  emscripten
)
# Only ./test needs these: ./run builds with BUILD_TESTING off.
HOKUVA_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils libxtst-dev xdotool sox libsox-fmt-all locales
  ffmpeg clang libfuzzer-14-dev libclang-rt-14-dev
  desktop-file-utils appstream man-db dpkg-dev file
  poppler-utils
  python3-mido
  fluidsynth
  fluid-soundfont-gm
  python3-mir-eval
  chromium
  nodejs
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# build_tree_in DIR [CMAKE_ARG...]: configures DIR with the arguments and
# builds everything in it, on HOKUVA_JOBS jobs (all cores by default).
build_tree_in() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"${HOKUVA_JOBS:-$(nproc)}"
}

# build_tree DIR [-DNAME=VALUE...] [TARGET...]: configures DIR with the
# options, then builds everything, or only the named targets.
build_tree() {
  local dir=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "${1#-D}" != "$1" ]; do
    options+=("$1")
    shift
  done
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${options[@]}"
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$dir" -j"${HOKUVA_JOBS:-$(nproc)}" "${targets[@]}"
}
