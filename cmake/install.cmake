# What `cmake --install` puts under the prefix, in the places GNUInstallDirs gives: the program,
# its manual page (section 6, games), bash completion, desktop entry and icons, and the files
# Debian wants in share/doc. The manual and the completion are written from the option list.
include(GNUInstallDirs)

set(generated_folder ${CMAKE_BINARY_DIR}/generated)

add_executable(make_option_documents tools/make_option_documents.cpp)
target_link_libraries(make_option_documents PRIVATE zorblane_app)
# Honours SOURCE_DATE_EPOCH, so a rebuild of the same source gives the same manual.
string(TIMESTAMP manual_date "%Y-%m-%d" UTC)
set(manual_page ${generated_folder}/zorblane.6)
set(completion_script ${generated_folder}/zorblane.bash-completion)
add_custom_command(
    OUTPUT ${manual_page} ${completion_script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_folder}
    COMMAND make_option_documents ${PROJECT_VERSION} ${manual_date}
        ${PROJECT_SOURCE_DIR}/data/zorblane.6.in ${manual_page}
        ${PROJECT_SOURCE_DIR}/data/zorblane.bash-completion.in ${completion_script}
    DEPENDS make_option_documents data/zorblane.6.in data/zorblane.bash-completion.in
    COMMENT "Writing the manual page and the bash completion from the option list")
add_custom_target(option_documents ALL DEPENDS ${manual_page} ${completion_script})

# The icon at every size, drawn from the demo's first frame.
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE zorblane_demo zorblane_display_common)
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

install(TARGETS zorblane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${completion_script} RENAME zorblane
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/zorblane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
