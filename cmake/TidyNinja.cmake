# Writes a ninja file that runs clang-tidy over the sources of a build
# folder's compile database, each source only when what it read last time
# has changed: run as
#   cmake -D BUILD=build -D "FOLDERS=$PWD/core;$PWD/cli" -D TIDY=clang-tidy-22 -P cmake/TidyNinja.cmake
#   ninja -C build/tidy -k 0 --quiet
# For each source below one of FOLDERS, a stamp in build/tidy/ is made when clang-tidy finds nothing in it. The stamp is out of date, and
# the source is read again, when the source or any header it included (the
# list clang-tidy itself writes, as a compiler writes a depfile) is newer,
# when its compile command changed (ninja keeps the command of each stamp),
# or when a .clang-tidy that applies to it, or clang-tidy itself, is newer.
# A source in which clang-tidy finds something gets no stamp, so it is read,
# and its findings shown, on every run until they are mended.
# A source whose compile includes a header the compiler precompiled
# (cmake_pch.hxx, see cmake/PrecompiledHeaders.cmake) is read with the same
# header precompiled by the clang that clang-tidy is built from, made once
# for each header and set of flags in build/tidy/pch/: the compiler's own
# precompiled form is one that clang cannot read, and reading the Qt headers
# again for each source takes about half of clang-tidy's time there.
cmake_minimum_required(VERSION 3.25)
foreach(variable IN ITEMS BUILD FOLDERS TIDY)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "TidyNinja.cmake needs -D ${variable}=...")
    endif()
endforeach()
get_filename_component(build "${BUILD}" ABSOLUTE)
file(READ "${build}/compile_commands.json" database)
find_program(tidy_program NAMES "${TIDY}" REQUIRED)
file(REAL_PATH "${tidy_program}" tidy_binary)
set(out "${build}/tidy")

# A path as ninja reads it on a build line; a value as it reads it on a
# variable line.
function(ninja_path path result)
    string(REPLACE "$" "$$" path "${path}")
    string(REPLACE " " "$ " path "${path}")
    string(REPLACE ":" "$:" path "${path}")
    set(${result} "${path}" PARENT_SCOPE)
endfunction()
function(ninja_value value result)
    string(REPLACE "$" "$$" value "${value}")
    set(${result} "${value}" PARENT_SCOPE)
endfunction()
# Writes TEXT to PATH unless PATH holds it already, so that ninja sees no
# change where there is none.
function(write_if_changed path text)
    set(previous "")
    if(EXISTS "${path}")
        file(READ "${path}" previous)
    endif()
    if(NOT previous STREQUAL text)
        file(WRITE "${path}" "${text}")
    endif()
endfunction()

# The clang beside clang-tidy (/usr/lib/llvm-22/bin/): a precompiled header
# is read only by the clang that wrote it. Without it the precompiled headers
# are read as the plain headers they are.
get_filename_component(tidy_folder "${tidy_binary}" DIRECTORY)
find_program(tidy_clang NAMES clang PATHS "${tidy_folder}" NO_DEFAULT_PATH NO_CACHE)
if(tidy_clang)
    file(REAL_PATH "${tidy_clang}" clang_binary)
    ninja_path("${clang_binary}" clang_dependency)
endif()

ninja_value("${tidy_program}" tidy_value)
ninja_path("${tidy_binary}" tidy_dependency)
string(CONCAT ninja
    "# Written by cmake/TidyNinja.cmake from ${build}/compile_commands.json.\n"
    "ninja_required_version = 1.10\n"
    "rule tidy\n"
    # The compile command as the compiler has it, less the compiler, its
    # object file and its source: clang-tidy takes it after "--". -Wp,-MD
    # reaches the preprocessor untouched (clang-tidy drops -MD and -MF), which
    # writes the files read, system headers included, for a target that
    # ninja ignores; the stamp is made only when nothing was found.
    "  command = cd $dir && ${tidy_value} --quiet --warnings-as-errors=* $in -- $flags -Wp,-MD,$out.d && touch $out\n"
    "  depfile = $out.d\n"
    "  deps = gcc\n"
    "  description = clang-tidy $in\n")
if(tidy_clang)
    ninja_value("${tidy_clang}" clang_value)
    string(APPEND ninja
        "rule pch\n"
        "  command = cd $dir && ${clang_value} -x c++-header $flags $in -o $out -MD -MF $out.d\n"
        "  depfile = $out.d\n"
        "  deps = gcc\n"
        "  description = clang-tidy's precompiled header $in\n")
endif()

# The sources in the order ninja starts them, the largest first: the longest
# to read are not left to run alone at the end.
string(JSON count LENGTH "${database}")
set(order_by_size "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON source GET "${database}" ${index} file)
        set(size 0)
        if(EXISTS "${source}")
            file(SIZE "${source}" size)
        endif()
        string(LENGTH "${size}" digits)
        math(EXPR padding "12 - ${digits}")
        string(REPEAT "0" ${padding} zeros)
        list(APPEND order_by_size "${zeros}${size}:${index}")
    endforeach()
    list(SORT order_by_size)
    list(REVERSE order_by_size)
endif()
set(stamps "")
set(precompiled_keys "") # one edge for each header and set of flags
if(count GREATER 0)
    foreach(entry IN LISTS order_by_size)
        string(REGEX REPLACE "^[0-9]+:" "" index "${entry}")
        string(JSON source GET "${database}" ${index} file)
        # Named in build/tidy/ as below the folder that holds FOLDER:
        # core/Conversions.cpp.tidy.
        set(name "")
        foreach(folder IN LISTS FOLDERS)
            string(FIND "${source}" "${folder}/" at)
            if(at EQUAL 0)
                get_filename_component(top "${folder}" DIRECTORY)
                file(RELATIVE_PATH name "${top}" "${source}")
            endif()
        endforeach()
        if(NOT name)
            continue()
        endif()
        string(JSON directory GET "${database}" ${index} directory)
        string(JSON command GET "${database}" ${index} command)
        # "COMPILER FLAGS... -o OBJECT -c SOURCE", as CMake writes it.
        if(NOT command MATCHES "^[^ ]+ (.*) -o [^ ]+ -c [^ ]+$")
            message(FATAL_ERROR "a compile command of an unknown form: ${command}")
        endif()
        set(flags "${CMAKE_MATCH_1}")
        # The header the compiler precompiled, as the compiler's option to
        # include it first names it.
        set(precompiled "")
        if(flags MATCHES "^(.*) -Winvalid-pch -include ([^ ]+/cmake_pch\\.hxx)(.*)$")
            set(flags "${CMAKE_MATCH_1}${CMAKE_MATCH_3}")
            set(precompiled "${CMAKE_MATCH_2}")
        endif()
        set(pch_needed "")
        if(precompiled AND tidy_clang)
            # build/tidy/pch/<hash>.pch, from a header that includes the
            # compiler's: the header CMake writes marks itself a system
            # header, which clang allows only in an included file.
            string(SHA1 key "${precompiled} ${flags}")
            string(SUBSTRING "${key}" 0 16 key)
            set(wrapper "${out}/pch/${key}.hxx")
            ninja_path("${out}/pch/${key}.pch" pch)
            if(NOT key IN_LIST precompiled_keys)
                list(APPEND precompiled_keys "${key}")
                write_if_changed("${wrapper}" "#include \"${precompiled}\"\n")
                ninja_path("${wrapper}" pch_input)
                ninja_value("${directory}" pch_dir)
                ninja_value("${flags}" pch_flags)
                string(APPEND ninja
                    "build ${pch}: pch ${pch_input} | ${clang_dependency}\n"
                    "  dir = ${pch_dir}\n"
                    "  flags = ${pch_flags}\n")
            endif()
            set(pch_needed " ${pch}")
            string(APPEND flags " -include-pch ${out}/pch/${key}.pch")
        endif()

        # Each .clang-tidy from the source's folder up, as clang-tidy looks.
        set(configs "")
        get_filename_component(folder "${source}" DIRECTORY)
        while(TRUE)
            if(EXISTS "${folder}/.clang-tidy")
                ninja_path("${folder}/.clang-tidy" config)
                string(APPEND configs " ${config}")
            endif()
            get_filename_component(parent "${folder}" DIRECTORY)
            if(parent STREQUAL folder)
                break()
            endif()
            set(folder "${parent}")
        endwhile()

        ninja_path("${out}/${name}.tidy" stamp)
        ninja_path("${source}" input)
        ninja_value("${directory}" directory)
        ninja_value("${flags}" flags)
        string(APPEND ninja
            "build ${stamp}: tidy ${input} | ${tidy_dependency}${pch_needed}${configs}\n"
            "  dir = ${directory}\n"
            "  flags = ${flags}\n")
        list(APPEND stamps "${stamp}")
    endforeach()
endif()
list(JOIN stamps " " all)
string(APPEND ninja "build all: phony ${all}\ndefault all\n")

write_if_changed("${out}/build.ninja" "${ninja}")
