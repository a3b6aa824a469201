# The release that this tree builds. PROJECT_VERSION is the one version: the
# About box, quorvane-list --version, the manual pages, the Debian package,
# its changelog and the AppStream metadata all take it from here.
#
# The release date beside it is the date of the commit being built, so the
# same sources give the same files; outside a git checkout, SOURCE_DATE_EPOCH
# if it is set, or today.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE quorvane_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE quorvane_git_status ERROR_QUIET)
        if(quorvane_git_status EQUAL 0 AND quorvane_commit_time MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${quorvane_commit_time})
        endif()
    endif()
endif()
string(TIMESTAMP QUORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
# The form of a Debian changelog's signature line.
string(TIMESTAMP QUORVANE_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

# quorvane_install_gzipped(FILE DESTINATION): installs FILE (a file of the
# build tree) compressed as Debian compresses documentation: gzip -9, with no
# name or time stamp inside, so that the result is the same on every build.
function(quorvane_install_gzipped file destination)
    get_filename_component(name ${file} NAME)
    set(compressed ${file}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND gzip -9 -n -c ${file} > ${compressed}
        DEPENDS ${file}
        COMMENT "Compressing ${name}")
    string(MAKE_C_IDENTIFIER "gzip_${destination}_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()

# quorvane_add_manpage(SOURCE): a manual page SOURCE ("name.N.in", with
# @PROJECT_VERSION@ and @QUORVANE_RELEASE_DATE@ in its header), made in the
# build tree as "name.N" and installed compressed in section N.
function(quorvane_add_manpage source)
    get_filename_component(page ${source} NAME_WLE)
    string(REGEX MATCH "[0-9]$" section ${page})
    configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
    quorvane_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
