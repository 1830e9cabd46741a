# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")

    # ccache caches a compile that reads a precompiled header only when told not to look for
    # macros and time stamps it cannot see inside the header's binary form; the user's own
    # sloppiness settings are kept.
    execute_process(COMMAND "${CCACHE_PROGRAM}" --get-config sloppiness
                    OUTPUT_VARIABLE kestrune_ccache_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE " " "" kestrune_ccache_sloppiness "${kestrune_ccache_sloppiness}")
    string(REGEX REPLACE "^,|,$" "" kestrune_ccache_sloppiness "${kestrune_ccache_sloppiness},pch_defines,time_macros")
    set(KESTRUNE_PCH_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=${kestrune_ccache_sloppiness};${CCACHE_PROGRAM}")
endif()

# kestrune_ccache_allows_precompiled_headers(<target>): for a target that makes or uses a
# precompiled header.
function(kestrune_ccache_allows_precompiled_headers target)
    if(KESTRUNE_PCH_LAUNCHER)
        set_target_properties(${target} PROPERTIES
            C_COMPILER_LAUNCHER "${KESTRUNE_PCH_LAUNCHER}" CXX_COMPILER_LAUNCHER "${KESTRUNE_PCH_LAUNCHER}")
    endif()
    # clang writes a time stamp into the precompiled header, which ccache would take for a change.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# kestrune_precompile_headers(<target> <header>... | REUSE_FROM <other target>)
# The target's sources read these third-party headers precompiled, as if each source included
# them first; or they read another target's, which must be compiled with the same flags
# (optimisation level, position-independent code, instruction set). Only the compile time changes.
function(kestrune_precompile_headers target)
    if(ARGV1 STREQUAL "REUSE_FROM")
        target_precompile_headers(${target} ${ARGN})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
    kestrune_ccache_allows_precompiled_headers(${target})
endfunction()

# kestrune_links(<result> <library> <targets>...): whether the targets link the library, directly or
# through the libraries they link (a static library's private links count).
function(kestrune_links result library)
    set(pending ${ARGN})
    set(seen "")
    set(${result} FALSE PARENT_SCOPE)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item STREQUAL library)
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${item} AND NOT item IN_LIST seen)
            list(APPEND seen ${item})
            get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
            if(links)
                list(APPEND pending ${links})
            endif()
        endif()
    endwhile()
endfunction()

if(KESTRUNE_ARCH)
    add_compile_options(-march=${KESTRUNE_ARCH})
endif()
include(KernelVariants)

# Our own code gets the warnings; third-party code compiled by us does not (see kestrune_warnings).
add_library(kestrune_warnings INTERFACE)
target_compile_options(kestrune_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

if(KESTRUNE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(KESTRUNE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(KESTRUNE_SANITIZE)
    message(FATAL_ERROR "KESTRUNE_SANITIZE must be empty, 'address' or 'thread', not '${KESTRUNE_SANITIZE}'")
endif()

if(KESTRUNE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KESTRUNE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
    endif()
    # Every library is instrumented for coverage; only the fuzz executables link the fuzzer's main.
    # -O1 with line tables is the usual fuzzing trade: quick to build, fast enough to run, and
    # every report still points at its source line.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -O1 -gline-tables-only)
    add_link_options(-fsanitize=address,undefined)
endif()
