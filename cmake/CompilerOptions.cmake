# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(KESTRUNE_ARCH)
    add_compile_options(-march=${KESTRUNE_ARCH})
endif()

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
