# What the editors' include roots cannot stop (cmake/UiLayers.cmake): the compiler looks for a quoted
# include beside the including file before it tries any root, and a path with ".." or an absolute
# one reaches past every root, so under ui/ an include may use ".." only to name a file of its own
# layer's folder and may never be absolute. Everything else an include names is the build's to
# refuse: a folder no root holds does not compile.
#
# Included by the configuration (kestrune_check_ui_layers), which fails with the problems it
# finds (ui_include_problems), and run by the test UiLayers.noEditorSourceReachesPastItsIncludeRoots
# as a script, which sees an include written since:
# cmake -DSOURCE_DIR=<source folder> -P cmake/CheckUiLayers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.22)
endif()
if(NOT COMMAND kestrune_ui_layer_of)
    include("${CMAKE_CURRENT_LIST_DIR}/UiLayers.cmake")
endif()

set(ui_include_problems "")
file(GLOB_RECURSE ui_sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/ui/*.h" "${SOURCE_DIR}/ui/*.cpp" "${SOURCE_DIR}/ui/*.hpp")
foreach(ui_source IN LISTS ui_sources)
    get_filename_component(ui_here "${SOURCE_DIR}/${ui_source}" DIRECTORY)
    string(REGEX REPLACE "^ui/" "" ui_below "${ui_source}")
    kestrune_ui_layer_of("${ui_below}" ui_layer)
    set(ui_include "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
    file(STRINGS "${SOURCE_DIR}/${ui_source}" ui_lines REGEX "${ui_include}")
    foreach(ui_line IN LISTS ui_lines)
        string(REGEX REPLACE "${ui_include}.*$" "\\1" ui_included "${ui_line}")
        if(IS_ABSOLUTE "${ui_included}")
            string(APPEND ui_include_problems "  ${ui_source}: \"${ui_included}\" is an absolute path\n")
        elseif(ui_included MATCHES "(^|/)\\.\\.(/|$)")
            cmake_path(SET ui_target NORMALIZE "${ui_here}/${ui_included}")
            kestrune_ui_relative("${ui_target}" "${SOURCE_DIR}/ui/${ui_layer}" ui_within)
            if(NOT ui_layer OR NOT ui_within OR NOT EXISTS "${ui_target}")
                string(APPEND ui_include_problems
                       "  ${ui_source}: \"${ui_included}\" leaves ui/${ui_layer} by \"..\"\n")
            endif()
        endif()
    endforeach()
endforeach()

if(CMAKE_SCRIPT_MODE_FILE AND ui_include_problems)
    message(FATAL_ERROR "an editor source reaches past its layer's include roots:\n${ui_include_problems}")
endif()
