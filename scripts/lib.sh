# Shared by scripts/run and scripts/test: install what is missing, then build.
# shellcheck shell=bash

QUORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Packages the program needs to build and run.
# shellcheck disable=SC2034 # read by the scripts that source this file
QUORVANE_BUILD_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins qt6-wayland libcurl4-openssl-dev
    fonts-wqy-microhei xdg-utils
)
# Packages the tests, the benchmarks, the checks of the sources and the
# screenshot need as well (clang and mold build the sanitizer build, python3
# and openssl for the web server of the tests of quorvane-list --check, wget
# and curl for its benchmark, hyperfine for the benchmark of its start-up,
# dbus-x11 for the dbus-launch that a desktop without a session bus has,
# which the window must not start, tmux for a terminal whose screen the test
# of the progress line reads).
# shellcheck disable=SC2034 # read by the scripts that source this file
QUORVANE_TEST_PACKAGES=(
    libgtest-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils openbox libx11-dev imagemagick dbus-x11
    weston
    clang libclang-rt-14-dev mold clang-tidy-22 clang-22 clang-format shellcheck
    dpkg-dev file lintian desktop-file-utils appstream bash-completion zsh
    curl wget aria2 python3 openssl time hyperfine tmux
)

# Installs the given Debian packages that are not installed yet; says nothing
# when all of them are there.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq >&2
    # What apt says on standard error is passed on, but for debconf's note
    # that it configures without apt-utils, which is no fault.
    local status=0 said
    said=$(DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" 2>&1 >/dev/null) || status=$?
    said=$(grep -v '^debconf: delaying package configuration, since apt-utils is not installed$' <<<"$said" || true)
    [ -z "$said" ] || printf '%s\n' "$said" >&2
    return "$status"
}

# configure_and_build PRESET [BUILD_DIR]: configures with the CMake preset
# PRESET (CMakePresets.json), in its own build folder or in BUILD_DIR, and
# builds there. Says nothing when the build is up to date, and otherwise one
# line before the build's own output; all of it on standard error.
configure_and_build() {
    local preset=$1 dir
    local folder=()
    [ -z "${2:-}" ] || folder=(-B "$QUORVANE_ROOT/$2")
    dir=$(cd "$QUORVANE_ROOT" && cmake --preset "$preset" "${folder[@]}" |
        sed -n 's/^-- Build files have been written to: //p') || return
    "${QUORVANE_LARGE_PAGES[@]}" cmake --build "$dir" 2>&1 | announce_build "${dir#"$QUORVANE_ROOT"/}" >&2
    return "${PIPESTATUS[0]}"
}

# A command's prefix that has glibc's malloc ask the kernel for transparent
# huge pages (2 MiB) for its heap. clang and clang-tidy take 400 MB of heap
# for a source of this project, a page fault every 4 KiB otherwise: with the
# large pages a sanitizer build's source compiles in a fifth less processor
# time (3.8 s against 3.0 s for tests/core/PatternTest.cpp); gcc keeps a heap
# of its own and is as before. For the build tools only: the tests run the
# programs as their users do. Without transparent huge pages, or with a glibc
# older than 2.35, it does nothing.
QUORVANE_LARGE_PAGES=(env "GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1")

# announce_build DIR: passes a build's output on, after one line saying that
# it builds in DIR; drops what a build with nothing to do says (the source
# globs checked, CMake's quick re-run), so an up-to-date build says nothing.
announce_build() {
    local line announced=
    while IFS= read -r line; do
        if [ -z "$announced" ]; then
            [[ $line =~ "no work to do"|"Re-checking globbed"|"Re-running CMake"|^--\ |^$ ]] && continue
            echo "Building in $1/ ..."
            announced=1
        fi
        printf '%s\n' "$line"
    done
}
