# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by scripts/run and scripts/test: installs the Debian packages the build needs, then
# configures and builds into a build folder. Sourced, not run.

zorblane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What the build and the program need from Debian.
zorblane_packages=(
    cmake ninja-build g++ pkg-config
    libspng-dev zlib1g-dev libncurses-dev libgif-dev libsdl2-dev libx11-dev libxrandr-dev
    libwayland-dev libxcb1-dev libxrender-dev
    console-setup-linux console-data
)
# What scripts/package needs to build and check the Debian package (CPack comes with cmake):
# dpkg-shlibdeps for the dependencies, lintian, and the validators of the desktop entry and of
# the AppStream metadata.
zorblane_package_packages=(dpkg-dev lintian desktop-file-utils appstream)
# And what the tests need besides: GoogleTest, libsixel (its decoder checks the program's sixels),
# gifsicle (the GIFs' size is held to its best optimisation),
# the terminal emulators and multiplexers the program is tried in, with the X fonts a desktop
# has, an X server and a headless Wayland compositor (sway, with XWayland) to run them on, Xorg's
# dummy video driver for a monitor with a refresh rate and the DAMAGE library to count the frames
# it gets (and libXtst's RECORD the images sent to a window nobody sees), window managers (i3
# hides a window on another workspace by unmapping its frame), a compositing manager (xcompmgr),
# tools to drive and photograph them, weston for a compositor without a seat (and libdecor's cairo
# title bar it leaves the window to draw), dbus-launch to see
# that the window starts no session bus of its own, ffmpeg for video recordings, man and
# bash-completion to check the manual page and the completion script, gio to start the desktop
# entry as a desktop does, mpv to play the program's recording beside the window and xrandr to
# enlarge the dummy screen (scripts/bench), and what packaging needs, as they build a package.
zorblane_test_packages=(
    libgtest-dev libgmock-dev libsixel-dev gifsicle
    tmux screen xterm mlterm kitty foot sway xwayland grim wtype xfonts-base ncurses-term
    konsole rxvt-unicode stterm xfce4-terminal tilix qterminal alacritty zutty mosh dvtm emacs-nox vim
    neovim
    xvfb xdotool imagemagick x11-utils ffmpeg xserver-xorg-core xserver-xorg-video-dummy libxdamage-dev
    libxtst-dev i3-wm xcompmgr openbox weston libdecor-0-plugin-1-cairo dbus-x11 man-db bsdextrautils
    bash-completion libglib2.0-bin
    mpv x11-xserver-utils
    "${zorblane_package_packages[@]}"
)

# What the web page needs to be built: emscripten, and the JavaScript parser its optimiser loads.
zorblane_web_packages=(emscripten node-acorn)
# And its tests: Debian's chromium and Firefox ESR, driven by puppeteer-core from npm
# (nodesource's nodejs brings its own npm), WebKitGTK's MiniBrowser through WebKitWebDriver, and
# nginx to serve the page with web/nginx-site.conf.
zorblane_web_test_packages=(chromium firefox-esr webkit2gtk-driver nginx-light)
command -v npm >/dev/null 2>&1 || zorblane_web_test_packages+=(npm)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq &&
            apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
            { echo "apt-get could not install: ${missing[*]}" >&2; return 1; }
    else
        echo "zorblane needs some Debian packages first; run:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    cmake -S "$zorblane_root" -B "$zorblane_root/$dir" -G Ninja "$@" >/dev/null &&
        cmake --build "$zorblane_root/$dir" --parallel "$jobs"
}

# build_web [cmake options...]: the page into build-web/ (index.html and zorblane.js, the wasm
# inside it), built by emscripten in build-wasm/ with a make_fonts for the host in build-wasm/host/.
build_web() {
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
    cmake -S "$zorblane_root" -B "$zorblane_root/build-wasm/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DZORBLANE_TESTS=OFF >/dev/null &&
        cmake --build "$zorblane_root/build-wasm/host" --target make_fonts >/dev/null &&
        emcmake cmake -S "$zorblane_root" -B "$zorblane_root/build-wasm" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release -DZORBLANE_MAKE_FONTS="$zorblane_root/build-wasm/host/make_fonts" \
            -DZORBLANE_PAGE_DIR="$zorblane_root/build-web" "$@" >/dev/null &&
        cmake --build "$zorblane_root/build-wasm" --parallel "$jobs"
}
