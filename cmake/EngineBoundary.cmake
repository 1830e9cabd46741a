# The engine stays below the editors (ui/) and the shipped editions (editions/): no engine library
# and no engine test may link a target defined there, directly or through what it links. Checked
# when the build is configured (kestrune_check_engine_boundary); the test
# EngineBoundary.engineCodeNamesNoEditorOrEditionCode checks the sources' includes and the built
# engine libraries' undefined symbols (cmake/CheckEngineBoundary.cmake).

# Every buildsystem target of the folder and the folders below it.
function(kestrune_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        kestrune_targets_below("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets a target links, and the targets those link, by name (aliases resolved). Generator
# expressions other than $<LINK_ONLY:...> are not followed. With USAGE as a third argument, only
# those whose usage requirements (include folders, definitions) reach the target: its own links and
# what they pass on, not a static library's private links.
function(kestrune_linked_targets target out)
    set(usage FALSE)
    if(ARGV2 STREQUAL "USAGE")
        set(usage TRUE)
    endif()
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})

        get_target_property(type ${current} TYPE)
        get_target_property(imported ${current} IMPORTED)
        set(properties INTERFACE_LINK_LIBRARIES)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY" AND (NOT usage OR current STREQUAL target))
            list(APPEND properties LINK_LIBRARIES)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(libraries ${current} ${property})
            foreach(library IN LISTS libraries)
                if(usage AND library MATCHES "^\\$<LINK_ONLY:")
                    continue()
                endif()
                string(REGEX REPLACE "^\\$<LINK_ONLY:([^$<>]+)>$" "\\1" library "${library}")
                if(TARGET "${library}")
                    list(APPEND queue "${library}")
                endif()
            endforeach()
        endforeach()
    endwhile()
    list(REMOVE_ITEM seen ${target})
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether a target is defined in one of the folders (paths relative to the source folder).
function(kestrune_target_in target out)
    set(inside FALSE)
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
        get_target_property(dir ${target} SOURCE_DIR)
        foreach(folder IN LISTS ARGN)
            if(dir STREQUAL "${CMAKE_SOURCE_DIR}/${folder}" OR dir MATCHES "^${CMAKE_SOURCE_DIR}/${folder}/")
                set(inside TRUE)
            endif()
        endforeach()
    endif()
    set(${out} ${inside} PARENT_SCOPE)
endfunction()

# Fails the configuration when an engine target or engine test links editor or edition code, and
# registers the test over the sources and the built engine libraries.
function(kestrune_check_engine_boundary)
    kestrune_targets_below("${CMAKE_SOURCE_DIR}" targets)
    set(engine_libraries "")
    set(above_libraries "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        kestrune_target_in(${target} below engine tests/engine)
        kestrune_target_in(${target} above ui editions)
        if(below)
            kestrune_linked_targets(${target} linked)
            foreach(library IN LISTS linked)
                kestrune_target_in(${library} wrong ui editions)
                if(wrong)
                    message(FATAL_ERROR "${target} links ${library}: the engine and its tests may not link editor or edition code")
                endif()
            endforeach()
            if(type STREQUAL "STATIC_LIBRARY")
                list(APPEND engine_libraries "$<TARGET_FILE:${target}>")
            endif()
        elseif(above AND type STREQUAL "STATIC_LIBRARY")
            list(APPEND above_libraries "$<TARGET_FILE:${target}>")
        endif()
    endforeach()

    if(KESTRUNE_TESTS)
        string(REPLACE ";" "|" engine_libraries "${engine_libraries}")
        string(REPLACE ";" "|" above_libraries "${above_libraries}")
        add_test(NAME EngineBoundary.engineCodeNamesNoEditorOrEditionCode
            COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DNM=${CMAKE_NM}
                    "-DENGINE_LIBRARIES=${engine_libraries}" "-DABOVE_LIBRARIES=${above_libraries}"
                    -P "${CMAKE_SOURCE_DIR}/cmake/CheckEngineBoundary.cmake")
    endif()
endfunction()
