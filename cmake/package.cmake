# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package, built by CPack from the install rules: `cpack` in the build folder (or
# scripts/package) writes zorblane_<version>_<arch>.deb. Dependencies on the libraries linked at
# build time are worked out by dpkg-shlibdeps.

# SDL2 is not linked but loaded when a window opens; its runtime package is recommended, not
# required: apt installs recommendations by default, so a desktop gets the window, while the
# terminal and headless displays (and recordings) work without it on a server.
set(sdl_runtime_package libsdl2-2.0-0)
execute_process(COMMAND dpkg-query -S */libSDL2-2.0.so.0
    OUTPUT_VARIABLE sdl_owner ERROR_QUIET RESULT_VARIABLE sdl_query)
if(sdl_query EQUAL 0 AND sdl_owner MATCHES "^([^:, ]+)")
    set(sdl_runtime_package ${CMAKE_MATCH_1})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorblane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classic VGA demo: a wire-frame pyramid on an emulated screen")
set(CPACK_PACKAGE_DESCRIPTION
    "zorblane brings a classic PC VGA demo to Linux natively, pixel for pixel,\n"
    "on a VGA adapter emulated in software: an intro text screen, a speed\n"
    "prompt, a wire-frame pyramid that turns and circles on the 320 x 200\n"
    "screen while two palette entries pulse, and a farewell screen.\n"
    "\n"
    "It shows itself in a window (SDL2), in a terminal (kitty graphics, sixels\n"
    "or Unicode block symbols, whichever the terminal offers) or headless, and\n"
    "can record what it shows as PNG frames, an animated GIF or, through\n"
    "ffmpeg, a video.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORBLANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ${sdl_runtime_package})
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
