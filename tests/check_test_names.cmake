# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a test's name or its listed parameter is a memory dump ("56-byte object <78-E0 ...>"),
# which GoogleTest prints for a parameterised case without a name generator or a PrintTo: such
# names change between runs, say nothing of the case that broke and cannot be picked by ctest -R.
#   cmake -DBUILD_DIR=... -P check_test_names.cmake
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()
string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" dumps "${listing}")
if(dumps)
    list(JOIN dumps "\n" listed)
    message(FATAL_ERROR "Tests named by their bytes; give the case a name and a PrintTo:\n${listed}")
endif()
