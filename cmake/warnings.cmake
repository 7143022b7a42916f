# SPDX-License-Identifier: GPL-2.0-or-later
# The warnings each of the program's targets is compiled with: an interface target that every
# target links privately, so that they are the target's own and not the folder's, and a project
# that takes zorblane in (add_subdirectory) or a library built beside it keeps its own flags.
# ZORBLANE_WERROR makes them errors, as CI does.
add_library(zorblane_warnings INTERFACE)
target_compile_options(zorblane_warnings INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${ZORBLANE_WERROR}>:-Werror>)

# zorblane_check_warnings(DIRECTORY): fails the configuration when a target that compiles code,
# in DIRECTORY or below, does not link zorblane_warnings, so that a new target cannot go without.
function(zorblane_check_warnings directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            get_target_property(libraries ${target} LINK_LIBRARIES)
            if(NOT "zorblane_warnings" IN_LIST libraries)
                message(FATAL_ERROR "${target} does not link zorblane_warnings: add "
                    "target_link_libraries(${target} PRIVATE zorblane_warnings)")
            endif()
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        zorblane_check_warnings(${folder})
    endforeach()
endfunction()
