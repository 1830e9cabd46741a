# The editors' includes point down: no source under ui/ includes a header of the folders above the
# editors (tools/, app/ and the shipped editions' editions/), and no edition's folder under
# ui/editions/ (b, c, d, each with its scene) includes another edition's. An include is taken where
# the compiler would find it first (beside the including file, then below ui/ and engine/); one
# found in neither place counts as a header of the folders above when a header there ends in the
# same path, whatever include folder would lead to it.
#
# Included by the configuration (kestrune_check_ui_layers in cmake/UiLayers.cmake), whose
# configure then fails, and run by the test UiLayers.includesPointDown as a script:
# cmake -DSOURCE_DIR=<source folder> -P cmake/CheckUiLayers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.22)
endif()

set(above_folders tools app editions)
string(JOIN "|" above_pattern ${above_folders})
set(problems "")

# The headers of the folders above, by file name.
set(above_headers "")
set(above_names "")
foreach(folder IN LISTS above_folders)
    file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp")
    foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        list(APPEND above_headers "${header}")
        list(APPEND above_names "${name}")
    endforeach()
endforeach()

# The edition folder below ui/editions/ that holds a path (relative to the source folder), or "".
function(kestrune_ui_edition_of path out)
    set(edition "")
    if(path MATCHES "^ui/editions/([^/]+)/")
        set(edition "${CMAKE_MATCH_1}")
    endif()
    set(${out} "${edition}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/ui/*.h" "${SOURCE_DIR}/ui/*.cpp" "${SOURCE_DIR}/ui/*.hpp")
foreach(source IN LISTS sources)
    get_filename_component(here "${SOURCE_DIR}/${source}" DIRECTORY)
    kestrune_ui_edition_of("${source}" own_edition)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")

        set(found "")
        foreach(root "${here}" "${SOURCE_DIR}/ui" "${SOURCE_DIR}/engine")
            if(NOT found AND EXISTS "${root}/${included}" AND NOT IS_DIRECTORY "${root}/${included}")
                get_filename_component(found "${root}/${included}" ABSOLUTE)
                file(RELATIVE_PATH found "${SOURCE_DIR}" "${found}")
            endif()
        endforeach()

        set(above "")
        if(found MATCHES "^(${above_pattern})/")
            set(above "${found}")
        elseif(NOT found)
            if(included MATCHES "^(tools|app)/")
                set(above "${included}")
            else()
                get_filename_component(name "${included}" NAME)
                if(name IN_LIST above_names)
                    string(LENGTH "/${included}" length)
                    foreach(header IN LISTS above_headers)
                        string(LENGTH "/${header}" header_length)
                        if(NOT above AND header_length GREATER_EQUAL length)
                            math(EXPR start "${header_length} - ${length}")
                            string(SUBSTRING "/${header}" ${start} -1 tail)
                            if(tail STREQUAL "/${included}")
                                set(above "${header}")
                            endif()
                        endif()
                    endforeach()
                endif()
            endif()
        endif()

        if(above)
            string(APPEND problems "${source}: \"${included}\" is ${above}, above the editors\n")
        elseif(found AND own_edition)
            kestrune_ui_edition_of("${found}" their_edition)
            if(their_edition AND NOT their_edition STREQUAL own_edition)
                string(APPEND problems "${source}: \"${included}\" is edition ${their_edition}'s, not edition ${own_edition}'s\n")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "an editor source includes what lies above it or in another edition's folder:\n${problems}")
endif()
