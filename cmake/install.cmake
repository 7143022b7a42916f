# SPDX-License-Identifier: GPL-2.0-or-later
# What `cmake --install` puts under the prefix, in the places GNUInstallDirs gives: the program,
# its manual page (section 6, games), bash completion, desktop entry, AppStream metadata and
# icons, and the copyright
# and changelog Debian wants in share/doc. The manual and the completion are written from the
# option list. The Debian package (cmake/package.cmake) holds exactly these files.
include(GNUInstallDirs)

set(ZORBLANE_MAINTAINER "zorblane developers <zorblane@example.org>" CACHE STRING
    "The maintainer named in the Debian package and its changelog")

set(generated_folder ${CMAKE_BINARY_DIR}/generated)

# The dates in the manual page and the changelog are those of the last commit (or of
# SOURCE_DATE_EPOCH when set), so that the same source gives the same files.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
endif()

add_executable(make_option_documents tools/make_option_documents.cpp)
target_link_libraries(make_option_documents PRIVATE zorblane_app zorblane_warnings)
string(TIMESTAMP manual_date "%Y-%m-%d" UTC)
set(manual_page ${generated_folder}/zorblane.6)
set(manual_page_gzip ${generated_folder}/man/zorblane.6.gz)
set(completion_script ${generated_folder}/zorblane.bash-completion)
add_custom_command(
    OUTPUT ${manual_page} ${completion_script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_folder}
    COMMAND make_option_documents ${PROJECT_VERSION} ${manual_date}
        ${PROJECT_SOURCE_DIR}/data/zorblane.6.in ${manual_page}
        ${PROJECT_SOURCE_DIR}/data/zorblane.bash-completion.in ${completion_script}
    DEPENDS make_option_documents data/zorblane.6.in data/zorblane.bash-completion.in
    COMMENT "Writing the manual page and the bash completion from the option list")
# Manual pages are installed compressed, as Debian does; -n keeps the date out of the file.
add_custom_command(
    OUTPUT ${manual_page_gzip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_folder}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${manual_page} ${generated_folder}/man/zorblane.6
    COMMAND gzip -9nf ${generated_folder}/man/zorblane.6
    DEPENDS ${manual_page})
add_custom_target(option_documents ALL DEPENDS ${manual_page} ${manual_page_gzip}
    ${completion_script})

# The AppStream metadata software centres read, its release the project's version.
set(metainfo ${generated_folder}/org.example.zorblane.metainfo.xml)
configure_file(data/zorblane.metainfo.xml.in ${metainfo} @ONLY)

# A changelog in Debian's format, its one entry made from the project version.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${generated_folder}/doc/changelog)
configure_file(data/changelog.in ${changelog}.text @ONLY)
add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${changelog}.text ${changelog}
    COMMAND gzip -9nf ${changelog}
    DEPENDS ${changelog}.text)
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)

# The icon at every size, drawn from the demo's first frame.
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE zorblane_demo zorblane_display_common zorblane_warnings)
set(icon_folder ${generated_folder}/icons)
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icon_files "")
foreach(size ${icon_sizes})
    list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/zorblane.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_files}
    COMMAND make_icons ${icon_folder} ${icon_sizes}
    DEPENDS make_icons
    COMMENT "Drawing the icons from the demo's first frame")
add_custom_target(icons ALL DEPENDS ${icon_files})

# Installed for the system (prefix /usr, as the Debian package is) the program goes to
# /usr/games, as Debian's games do; under any other prefix to bin/. The choice is made when
# installing, like GNUInstallDirs' own for /usr, so one build serves both.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(zorblane_program_folder games)
    else()
        set(zorblane_program_folder ${CMAKE_INSTALL_BINDIR})
    endif()")
install(TARGETS zorblane RUNTIME DESTINATION \${zorblane_program_folder})
install(FILES ${manual_page_gzip} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${completion_script} RENAME zorblane
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/zorblane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES data/copyright ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
