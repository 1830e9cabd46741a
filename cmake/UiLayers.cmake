# The editors' layers. Includes point down, and the build makes them: each editor library sees the
# folder of its own layer and those of the layers below it, nothing else of ui/, so an include that
# points up does not compile, as an engine library's include of ui/ does not.
#
#   kit                          what both editor families share
#   chrome                       on the kit
#   faceplate, face, windscreen  edition A's editor, the consoles, the scene frame: each on the kit
#                                and the chrome, none on another
#   editions/b, c, d             each console edition's own, on the kit, the chrome, the consoles
#                                and the scene frame: never on the faceplate nor on another edition
#
# Below the editors lie the engine, the resources and third-party code; above them tools/, app/ and
# the shipped editions' editions/, which no editor library links or includes.
#
# kestrune_ui_include_root(<target>), called by each editor library, gives it its layer's include
# root: a folder of the build that holds a link to the layer's folder and nothing else, so the
# library, and the libraries and programs that link it, include "kit/TrackedText.h" or
# "editions/b/QuorFace.h" and nothing of a layer they do not link. kestrune_check_ui_layers(), once
# every target exists, fails the configuration where an editor library links anything but what lies
# below it (or its own layer), or compiles with an include folder that shows more; gives each
# folder's headers to a library of that folder to compile, so a header only higher layers read is
# held to its own layer's roots too; and scans the sources for what no include root stops
# (cmake/CheckUiLayers.cmake), again in the test UiLayers.noEditorSourceReachesPastItsIncludeRoots.
# The test UiLayers.refuseEachUpwardIncludeAndLinkPlantedInAScratchTree plants each kind of upward
# include and link in a small tree built with these functions (tests/cmake/UiLayersTest.cmake).

if(NOT DEFINED KESTRUNE_UI_LAYERS)
    set(KESTRUNE_UI_LAYERS kit chrome faceplate face windscreen editions/b editions/c editions/d)
    set(KESTRUNE_UI_BELOW_kit "")
    set(KESTRUNE_UI_BELOW_chrome kit)
    foreach(layer faceplate face windscreen)
        set(KESTRUNE_UI_BELOW_${layer} kit chrome)
    endforeach()
    foreach(edition b c d)
        set(KESTRUNE_UI_BELOW_editions/${edition} kit chrome face windscreen)
    endforeach()
    # The folders of the source tree, besides ui/, whose targets an editor library may link.
    set(KESTRUNE_UI_LINKS_FOLDERS engine resources)
endif()
set(KESTRUNE_UI_LAYERS_MODULES "${CMAKE_CURRENT_LIST_DIR}")

# The layer a path below ui/ lies in ("editions/b/world/QuorSky.h": editions/b), or "".
function(kestrune_ui_layer_of path out)
    set(found "")
    foreach(layer IN LISTS KESTRUNE_UI_LAYERS)
        if(path STREQUAL layer OR path MATCHES "^${layer}/")
            set(found "${layer}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The path relative to a folder it lies in ("." for the folder itself), or "" outside it.
function(kestrune_ui_relative path folder out)
    set(relative "")
    cmake_path(IS_PREFIX folder "${path}" NORMALIZE inside)
    if(inside)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${folder}" OUTPUT_VARIABLE relative)
        string(REGEX REPLACE "/$" "" relative "${relative}")
    endif()
    set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# The include root of a layer, a folder of the build.
function(kestrune_ui_root_of layer out)
    string(REPLACE "/" "-" name "${layer}")
    set(${out} "${CMAKE_BINARY_DIR}/ui-layers/${name}" PARENT_SCOPE)
endfunction()

function(kestrune_ui_include_root target)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/ui" "${CMAKE_CURRENT_SOURCE_DIR}")
    kestrune_ui_layer_of("${folder}" layer)
    if(NOT layer)
        message(FATAL_ERROR "ui/${folder} lies in no layer of the editors (cmake/UiLayers.cmake)")
    endif()
    kestrune_ui_root_of("${layer}" root)
    set(link "${root}/${layer}")
    set(points_to "")
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" points_to)
    endif()
    if(NOT points_to STREQUAL "${CMAKE_SOURCE_DIR}/ui/${layer}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/ui/${layer}" "${link}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# kestrune_ui_read_headers(<target> <layer>...): a target above the editors (a tool, a test) reads
# headers of these layers' folders without linking their libraries.
function(kestrune_ui_read_headers target)
    foreach(layer IN LISTS ARGN)
        kestrune_ui_root_of("${layer}" root)
        target_include_directories(${target} PRIVATE "${root}")
    endforeach()
endfunction()

# Where a target lies, for an editor library of a layer to link it: "" where it may, else a
# description. Third-party targets (imported, fetched into the build) and the top folder's may be
# linked.
function(kestrune_ui_link_refusal library layer out)
    set(refusal "")
    get_target_property(imported ${library} IMPORTED)
    get_target_property(dir ${library} SOURCE_DIR)
    kestrune_ui_relative("${dir}" "${CMAKE_BINARY_DIR}" in_build)
    kestrune_ui_relative("${dir}" "${CMAKE_SOURCE_DIR}" in_source)
    if(NOT imported AND NOT in_build AND in_source AND NOT in_source STREQUAL ".")
        kestrune_ui_path_refusal("${in_source}" "${layer}" refusal)
    endif()
    set(${out} "${refusal}" PARENT_SCOPE)
endfunction()

# The same for a path of the source tree (relative to it) that a library of the layer reaches.
function(kestrune_ui_path_refusal path layer out)
    set(refusal "")
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(top STREQUAL "ui")
        string(REGEX REPLACE "^ui/?" "" below_ui "${path}")
        kestrune_ui_layer_of("${below_ui}" theirs)
        if(NOT theirs)
            set(refusal "ui/${below_ui}, which holds several layers")
        elseif(NOT theirs STREQUAL layer AND NOT theirs IN_LIST KESTRUNE_UI_BELOW_${layer})
            set(refusal "ui/${theirs}, not below ui/${layer}")
        endif()
    elseif(NOT top IN_LIST KESTRUNE_UI_LINKS_FOLDERS)
        set(refusal "${path}, above the editors")
    endif()
    set(${out} "${refusal}" PARENT_SCOPE)
endfunction()

# The include folders a target compiles with: its own and those its links pass on.
function(kestrune_ui_compile_folders target out)
    get_target_property(folders ${target} INCLUDE_DIRECTORIES)
    if(NOT folders)
        set(folders "")
    endif()
    kestrune_linked_targets(${target} linked USAGE)
    foreach(library IN LISTS linked)
        get_target_property(more ${library} INTERFACE_INCLUDE_DIRECTORIES)
        if(more)
            list(APPEND folders ${more})
        endif()
    endforeach()
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Why an include folder may not serve a library of the layer, or "". Folders given by generator
# expressions are the framework's and are not judged, nor are those outside the source tree, nor
# the build's own (fetched code, generated files) but for the build folders of the source tree's.
function(kestrune_ui_folder_refusal folder layer out)
    set(refusal "")
    if(NOT folder MATCHES "\\$<")
        kestrune_ui_relative("${folder}" "${CMAKE_BINARY_DIR}" in_build)
        kestrune_ui_relative("${folder}" "${CMAKE_SOURCE_DIR}" in_source)
        string(REGEX MATCH "^[^/]+" build_top "${in_build}")
        if(in_build MATCHES "^ui-layers/([^/]+)")
            set(root "${CMAKE_MATCH_1}")
            set(visible ${layer} ${KESTRUNE_UI_BELOW_${layer}})
            list(TRANSFORM visible REPLACE "/" "-")
            if(NOT root IN_LIST visible)
                set(refusal "not below ui/${layer}")
            endif()
        elseif(in_build STREQUAL "." OR in_build STREQUAL "ui-layers"
               OR (NOT in_build AND in_source STREQUAL "."))
            set(refusal "it shows every layer")
        elseif(in_build AND IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${build_top}")
            kestrune_ui_path_refusal("${in_build}" "${layer}" refusal)
        elseif(NOT in_build AND in_source)
            kestrune_ui_path_refusal("${in_source}" "${layer}" refusal)
        endif()
        if(refusal)
            set(refusal "the include folder ${folder}: ${refusal}")
        endif()
    endif()
    set(${out} "${refusal}" PARENT_SCOPE)
endfunction()

# Gives the headers of each folder of editor libraries to the library of that folder that links the
# others (the first, where none does) as one more source: every header compiles under the roots of
# its own layer, not only under those of the layers above that include it.
function(kestrune_ui_compile_headers targets)
    set(folders "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
            get_target_property(dir ${target} SOURCE_DIR)
            list(APPEND folders "${dir}")
            string(MAKE_C_IDENTIFIER "${dir}" key)
            list(APPEND libraries_${key} ${target})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(dir IN LISTS folders)
        string(MAKE_C_IDENTIFIER "${dir}" key)
        list(GET libraries_${key} 0 chosen)
        foreach(candidate IN LISTS libraries_${key})
            kestrune_linked_targets(${candidate} linked)
            set(others ${libraries_${key}})
            list(REMOVE_ITEM others ${candidate} ${linked})
            if(NOT others)
                set(chosen ${candidate})
            endif()
        endforeach()

        file(GLOB_RECURSE headers RELATIVE "${CMAKE_SOURCE_DIR}/ui" CONFIGURE_DEPENDS "${dir}/*.h")
        set(includes "")
        foreach(header IN LISTS headers)
            get_filename_component(header_dir "${CMAKE_SOURCE_DIR}/ui/${header}" DIRECTORY)
            set(own TRUE)
            foreach(other IN LISTS folders)
                kestrune_ui_relative("${other}" "${dir}" other_below)
                kestrune_ui_relative("${header_dir}" "${other}" header_in_other)
                if(other_below AND NOT other_below STREQUAL "." AND header_in_other)
                    set(own FALSE)
                endif()
            endforeach()
            if(own)
                string(APPEND includes "#include \"${header}\"\n")
            endif()
        endforeach()
        if(includes)
            file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
            set(source "${CMAKE_BINARY_DIR}/ui-layers/headers/${chosen}.cpp")
            set(comment "// Generated (cmake/UiLayers.cmake): the headers of ${folder}, under its layer's roots.")
            file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT "@comment@\n@includes@")
            target_sources(${chosen} PRIVATE "${source}")
        endif()
    endforeach()
endfunction()

function(kestrune_check_ui_layers)
    kestrune_targets_below("${CMAKE_SOURCE_DIR}" all_targets)
    set(targets "")
    set(problems "")
    foreach(target IN LISTS all_targets)
        get_target_property(type ${target} TYPE)
        get_target_property(dir ${target} SOURCE_DIR)
        kestrune_ui_relative("${dir}" "${CMAKE_SOURCE_DIR}/ui" folder)
        if(type STREQUAL "UTILITY" OR NOT folder)
            continue()
        endif()
        list(APPEND targets ${target})
        kestrune_ui_layer_of("${folder}" layer)
        if(NOT layer)
            string(APPEND problems "  ${target}: ui/${folder} lies in no layer of the editors\n")
            continue()
        endif()
        kestrune_linked_targets(${target} linked)
        foreach(library IN LISTS linked)
            kestrune_ui_link_refusal(${library} "${layer}" refusal)
            if(refusal)
                string(APPEND problems "  ${target} links ${library}: ${refusal}\n")
            endif()
        endforeach()
        kestrune_ui_compile_folders(${target} folders)
        list(REMOVE_DUPLICATES folders)
        foreach(include_folder IN LISTS folders)
            kestrune_ui_folder_refusal("${include_folder}" "${layer}" refusal)
            if(refusal)
                string(APPEND problems "  ${target} compiles with ${refusal}\n")
            endif()
        endforeach()
    endforeach()
    kestrune_ui_compile_headers("${targets}")

    set(SOURCE_DIR "${CMAKE_SOURCE_DIR}")
    include("${KESTRUNE_UI_LAYERS_MODULES}/CheckUiLayers.cmake")
    string(APPEND problems "${ui_include_problems}")
    if(problems)
        message(FATAL_ERROR "the editors' layers point up (cmake/UiLayers.cmake):\n${problems}")
    endif()

    if(KESTRUNE_TESTS)
        add_test(NAME UiLayers.noEditorSourceReachesPastItsIncludeRoots
            COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                    -P "${KESTRUNE_UI_LAYERS_MODULES}/CheckUiLayers.cmake")
        add_test(NAME UiLayers.refuseEachUpwardIncludeAndLinkPlantedInAScratchTree
            COMMAND "${CMAKE_COMMAND}" "-DMODULES=${KESTRUNE_UI_LAYERS_MODULES}"
                    "-DWORK=${CMAKE_BINARY_DIR}/tests/ui-layers-scratch" "-DGENERATOR=${CMAKE_GENERATOR}"
                    "-DMAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}" "-DCXX=${CMAKE_CXX_COMPILER}"
                    -P "${CMAKE_SOURCE_DIR}/tests/cmake/UiLayersTest.cmake")
    endif()
endfunction()
