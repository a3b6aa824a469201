# Precompiled headers. In the sanitizer build, built with clang, the Qt and
# GoogleTest headers take about half the time a window source or a test file
# takes to compile (4.5 s of a window test's 7.7 s); compiled once per target,
# or once for all the window tests, they take it once. The normal build (gcc)
# precompiles them as well; clang-tidy, which reads its compile commands,
# reads the same headers precompiled by its own clang (cmake/TidyNinja.cmake).
option(QUORVANE_PRECOMPILE "Precompile the Qt and GoogleTest headers the sources share" OFF)

# quorvane_precompile(TARGET HEADER...): TARGET's sources are compiled as if
#   each began by including HEADERs (<QWidget>), which are compiled once.
# quorvane_precompile(TARGET REUSE_FROM OTHER): TARGET takes OTHER's, which
#   needs the same compile options.
function(quorvane_precompile target)
    if(NOT QUORVANE_PRECOMPILE)
        return()
    endif()
    if(ARGV1 STREQUAL "REUSE_FROM")
        target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# quorvane_precompile_standard(TARGET...): in the sanitizer build, the
#   TARGETs' sources take the standard headers that most of them include,
#   compiled once for all of them (about a third of their compile time there).
#   The normal build compiles them as they are written, so an include left
#   out still fails the build.
function(quorvane_precompile_standard)
    if(NOT QUORVANE_PRECOMPILE OR NOT QUORVANE_SANITIZE)
        return()
    endif()
    set(first "")
    foreach(target IN LISTS ARGN)
        if(first)
            target_precompile_headers(${target} REUSE_FROM ${first})
        else()
            target_precompile_headers(${target} PRIVATE <algorithm> <array> <cstdint> <cstring> <limits>
                <optional> <string> <string_view> <utility> <vector>)
            set(first ${target})
        endif()
    endforeach()
endfunction()
