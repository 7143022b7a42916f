# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a source file lacks the licence line near its top: every C++ file, script, CMake
# file, page script and data template of the program, which is GPL-2.0-or-later as a whole.
# Data that cannot hold a comment (fuzz inputs, the Debian changelog, JSON) is not checked.
#   cmake -DPROJECT_DIR=... -P check_licence_lines.cmake
cmake_minimum_required(VERSION 3.25)
set(patterns
    CMakeLists.txt
    src/*.h src/*.cpp src/*.js src/*.txt
    tests/*.h tests/*.cpp tests/*.mjs tests/*.js tests/*.txt
    bench/*.h bench/*.cpp bench/*.mjs bench/*.txt
    fuzz/*.h fuzz/*.cpp fuzz/*.txt
    tools/*.h tools/*.cpp tools/*.txt
    cmake/*.cmake
    scripts/*
    web/*
    data/*.in data/*.desktop data/*.xml)
set(globs "")
foreach(pattern ${patterns})
    list(APPEND globs ${PROJECT_DIR}/${pattern})
endforeach()
file(GLOB_RECURSE files RELATIVE ${PROJECT_DIR} ${globs})
list(REMOVE_ITEM files data/changelog.in)
# The npm packages of the page's tests and the build folders are not the program's.
list(FILTER files EXCLUDE REGEX "^(node_modules|build[^/]*)/")

set(missing "")
foreach(file ${files})
    # The line may follow a #! line or an XML declaration.
    file(STRINGS ${PROJECT_DIR}/${file} head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: GPL-2\\.0-or-later")
        list(APPEND missing ${file})
    endif()
endforeach()

if(missing)
    list(JOIN missing "\n  " listed)
    message(FATAL_ERROR "No line 'SPDX-License-Identifier: GPL-2.0-or-later' at the top of:\n"
        "  ${listed}")
endif()
