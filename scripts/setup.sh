# Shared by scripts/run, scripts/test and scripts/fuzz: install what is missing, then configure
# and build. Sourced, not run. ALBUMORA_BUILD names the build folder (default build/),
# ALBUMORA_JOBS the number of parallel build jobs, and of tests for scripts/test (default: every
# processor).

ALBUMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ALBUMORA_BUILD=${ALBUMORA_BUILD:-$ALBUMORA_ROOT/build}
ALBUMORA_JOBS=${ALBUMORA_JOBS:-$(nproc)}

albumora_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev libxcb1-dev libx11-dev libxfixes-dev
    xvfb xauth x11-utils xdg-utils openbox xdotool
    libbenchmark-dev
    libheif-dev libjpeg62-turbo-dev qt6-image-formats-plugins
    fonts-dejavu-core
)

# Installs the packages above and any named as arguments.
albumora_install() {
    local missing=()
    for p in "${albumora_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Configures the build folder and builds the named targets, or everything when none is named.
albumora_build() {
    local gen=()
    command -v ninja >/dev/null && [ ! -f "$ALBUMORA_BUILD/Makefile" ] && gen=(-G Ninja)
    cmake -S "$ALBUMORA_ROOT" -B "$ALBUMORA_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$ALBUMORA_BUILD" --parallel "$ALBUMORA_JOBS" "${targets[@]}"
}
