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

# Programs and plug-ins link with lld where the machine has it (the setup script installs it): a
# test program links in about a fifth of the time the system's default linker takes, into the same
# program. -DKESTRUNE_LLD=OFF links with the default linker.
option(KESTRUNE_LLD "Link with lld when it is installed" ON)
find_program(KESTRUNE_LLD_PROGRAM ld.lld)
if(KESTRUNE_LLD AND KESTRUNE_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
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
    # every report still points at its source line. The test command's runs of a few seconds build
    # at -O0, in two thirds of the time, and try fewer inputs.
    set(KESTRUNE_FUZZ_OPTIMISATION "-O1" CACHE STRING "The fuzz build's optimisation level (-O1, or -O0 for short runs)")
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer ${KESTRUNE_FUZZ_OPTIMISATION} -gline-tables-only)
    add_link_options(-fsanitize=address,undefined)
endif()

# Unity builds of our libraries. Most of a source's compile time is reading the framework's and the
# matrix library's headers and compiling the same inline and template code again, which a unit of
# several sources does once for all of them; the code is unchanged. Sources the build generates or
# takes from elsewhere are compiled on their own, and so are the sources listed in
# KESTRUNE_LIBRARY_SOURCES_BUILT_ALONE (file names): they give file-scope helpers names that another
# source of their library gives its own. -DKESTRUNE_UNITY_BUILD=OFF compiles every source on its own
# (e.g. to see that each includes what it uses).
option(KESTRUNE_UNITY_BUILD "Compile our libraries' sources several to a unit" ON)
set(KESTRUNE_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unit of a library's unity build")
set(KESTRUNE_LIBRARY_SOURCES_BUILT_ALONE CabPanel.cpp CabinetWave.cpp CleanBlend.cpp DelayBlock.cpp
    EqCurve.cpp EqSection.cpp FathomelMeshes.cpp FathomelWorld.cpp FilterBlock.cpp Footer.cpp
    GuitarVocabulary.cpp LayoutStrip.cpp LoadBreakdown.cpp MidiPanel.cpp NoiseGate.cpp OctaveDivider.cpp
    PartialFit.cpp QuorGenerate.cpp QuorHardwareMeshes.cpp QuorLights.cpp QuorSites.cpp QuorSky.cpp
    QuorTerrain.cpp RenderChainFront.cpp RenderChainRefresh.cpp Reverb.cpp RigToneReader.cpp Selector.cpp
    SettingsList.cpp SetupPanel.cpp StringModel.cpp StringVerdicts.cpp SwitchWidgets.cpp ToneView.cpp
    TunerEstimate.cpp TunerReadout.cpp TunerStrip.cpp VersionText.cpp VoicingSelector.cpp VolumeColumn.cpp
    WalkerStep.cpp WalkerWorld.cpp)

# kestrune_unity_build_libraries(<folder>...): every static library made in these folders and the
# folders below them, except the kernels' other paths (cmake/KernelVariants.cmake).
function(kestrune_unity_build_libraries)
    if(NOT KESTRUNE_UNITY_BUILD)
        return()
    endif()
    list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE folders)
    get_property(pending DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
    while(pending)
        list(POP_FRONT pending directory)
        get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirectories})
        set(ours FALSE)
        foreach(folder IN LISTS folders)
            cmake_path(IS_PREFIX folder "${directory}" NORMALIZE below)
            if(below)
                set(ours TRUE)
            endif()
        endforeach()
        if(NOT ours)
            continue()
        endif()
        get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type STREQUAL "STATIC_LIBRARY" OR target MATCHES "_kernels_")
                continue()
            endif()
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTRUNE_UNITY_BATCH_SIZE})
            get_target_property(sources ${target} SOURCES)
            get_target_property(source_dir ${target} SOURCE_DIR)
            foreach(source IN LISTS sources)
                get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
                get_filename_component(name "${source}" NAME)
                get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
                cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE ours)
                if(generated OR NOT ours OR name IN_LIST KESTRUNE_LIBRARY_SOURCES_BUILT_ALONE)
                    set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endforeach()
        endforeach()
    endwhile()
endfunction()
