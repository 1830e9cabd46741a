# The editors' layers refuse each upward include and link (cmake/UiLayers.cmake). A small tree of
# editor libraries, made with the layer functions, builds clean (an editor including a generated
# header whose name a tool's header shares too); then each kind of fault is planted, those the
# compiler refuses in one round and those the configuration refuses in another (which reports all it
# finds), and each must be refused by a message that names it.
#
# cmake -DMODULES=<the cmake folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#       -DMAKE_PROGRAM=<its program> -DCXX=<C++ compiler> -P tests/cmake/UiLayersTest.cmake
cmake_minimum_required(VERSION 3.22)

set(tree "${WORK}/source")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")

# A library of one header and one source, which includes the headers given.
function(scratch_library folder target name)
    cmake_parse_arguments(ARG "" "" "LINKS;INCLUDES;ROOT" ${ARGN})
    set(code "#include \"${name}.h\"\n")
    foreach(header IN LISTS ARG_INCLUDES)
        string(APPEND code "#include \"${header}\"\n")
    endforeach()
    file(WRITE "${tree}/${folder}/${name}.h" "#pragma once\nint ${name}Value();\n")
    file(WRITE "${tree}/${folder}/${name}.cpp" "${code}int ${name}Value() { return 1; }\n")
    set(lists "add_library(${target} STATIC ${name}.cpp)\n")
    if(folder MATCHES "^ui/")
        string(APPEND lists "kestrune_ui_include_root(${target})\n")
    else()
        string(APPEND lists "target_include_directories(${target} PUBLIC \"${ARG_ROOT}\")\n")
    endif()
    if(ARG_LINKS)
        string(APPEND lists "target_link_libraries(${target} PUBLIC ${ARG_LINKS})\n")
    endif()
    file(WRITE "${tree}/${folder}/CMakeLists.txt" "${lists}")
endfunction()

scratch_library(engine/core engine_core Engine ROOT "\${CMAKE_SOURCE_DIR}/engine")
file(WRITE "${tree}/resources/CMakeLists.txt" [[
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/generated/BinaryData.h" "#pragma once\nconst int dataSize = 1;\n")
add_library(resources_data INTERFACE)
target_include_directories(resources_data INTERFACE "${CMAKE_CURRENT_BINARY_DIR}/generated")
]])
scratch_library(ui/kit ui_kit Kit LINKS engine_core resources_data INCLUDES core/Engine.h BinaryData.h)
scratch_library(ui/chrome ui_chrome Chrome LINKS ui_kit INCLUDES kit/Kit.h)
scratch_library(ui/faceplate ui_faceplate Faceplate LINKS ui_chrome INCLUDES kit/Kit.h chrome/Chrome.h)
scratch_library(ui/face ui_face Face LINKS ui_chrome INCLUDES kit/Kit.h chrome/Chrome.h)
scratch_library(ui/windscreen ui_windscreen Windscreen LINKS ui_kit INCLUDES kit/Kit.h)
# A header of the scene frame that only an edition reads.
file(WRITE "${tree}/ui/windscreen/SceneMath.h" "#pragma once\nconstexpr int sceneScale = 2;\n")
scratch_library(ui/editions/b/world ui_b_world BWorld LINKS ui_windscreen
    INCLUDES windscreen/Windscreen.h)
scratch_library(ui/editions/b ui_b B LINKS ui_face ui_b_world
    INCLUDES face/Face.h editions/b/world/BWorld.h windscreen/SceneMath.h)
scratch_library(ui/editions/c ui_c C LINKS ui_face ui_windscreen
    INCLUDES face/Face.h windscreen/Windscreen.h)
# Above the editors: a tool (with a header named as the generated one), the applications' glue and
# the shipped editions, whose include folders show the editors' folders too.
scratch_library(tools/gen tools_gen Gen ROOT "\${CMAKE_SOURCE_DIR}/tools")
file(WRITE "${tree}/tools/gen/BinaryData.h" "#pragma once\n")
scratch_library(app/glue app_glue Glue ROOT "\${CMAKE_SOURCE_DIR}/app" LINKS ui_faceplate)
scratch_library(editions shipped_editions Records ROOT "\${CMAKE_SOURCE_DIR}"
    LINKS ui_faceplate ui_b ui_c INCLUDES faceplate/Faceplate.h editions/b/B.h editions/c/C.h)
file(WRITE "${tree}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.22)
project(UiLayersScratch LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH \"${MODULES}\")
include(EngineBoundary)
include(UiLayers)
foreach(dir engine/core resources ui/kit ui/chrome ui/faceplate ui/face ui/windscreen
            ui/editions/b/world ui/editions/b ui/editions/c tools/gen app/glue editions)
    add_subdirectory(\${dir})
endforeach()
kestrune_check_ui_layers()
")

# Configures and builds the tree, every source the build can reach even after one fails: the
# result (0 when both pass) and their output, its whitespace folded.
if(GENERATOR STREQUAL "Ninja")
    set(keep_going -k 0)
else()
    set(keep_going -k)
endif()
function(scratch_build result output)
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G "${GENERATOR}"
                            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT failed)
        execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" -- ${keep_going}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE built ERROR_VARIABLE built)
        string(APPEND out "${built}")
    endif()
    string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
    set(${result} "${failed}" PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

scratch_build(failed output)
if(failed)
    message(FATAL_ERROR "the clean tree does not build:\n${output}")
endif()

# plant(<what> EXPECT <regex> ADD <file> <text> [<file> <text>]...): adds the lines to the files
# (writing those that are not there) for the next round, which must fail naming it (the regex).
# "@N@" in a name or text is a number of the plant's own: planted sources are new files, whose
# objects no earlier build made (an object written in the same clock tick as a planted line would
# look up to date), and their errors name them. "<source>" and "<build>" in a text are the tree's
# folders.
set(plants 0)
set(planted "")
set(problems "")
macro(plant what)
    cmake_parse_arguments(ARG "" "EXPECT" "ADD" ${ARGN})
    math(EXPR plants "${plants} + 1")
    set(pairs ${ARG_ADD})
    while(pairs)
        list(POP_FRONT pairs file text)
        string(REPLACE "@N@" "${plants}" file "${file}")
        string(REPLACE "@N@" "${plants}" text "${text}")
        string(REPLACE "@TREE@" "${tree}" text "${text}")
        string(REPLACE "<source>" "\${CMAKE_SOURCE_DIR}" text "${text}")
        string(REPLACE "<build>" "\${CMAKE_BINARY_DIR}" text "${text}")
        string(MAKE_C_IDENTIFIER "${file}" key)
        if(NOT file IN_LIST planted)
            list(APPEND planted "${file}")
            set(had_${key} FALSE)
            if(EXISTS "${tree}/${file}")
                set(had_${key} TRUE)
                file(READ "${tree}/${file}" before_${key})
            endif()
        endif()
        file(APPEND "${tree}/${file}" "${text}\n")
    endwhile()
    string(REPLACE "@N@" "${plants}" expect_${plants} "${ARG_EXPECT}")
    string(REPLACE "@N@" "${plants}" what_${plants} "${what}")
    list(APPEND round ${plants})
endmacro()

# Configures and builds the tree with this round's plants, puts the files back, and notes each
# plant that no refusal names. PASSES: the round must build.
macro(check_round)
    cmake_parse_arguments(ROUND "PASSES" "" "" ${ARGN})
    scratch_build(failed output)
    foreach(file IN LISTS planted)
        string(MAKE_C_IDENTIFIER "${file}" key)
        if(had_${key})
            file(WRITE "${tree}/${file}" "${before_${key}}")
        else()
            file(REMOVE "${tree}/${file}")
        endif()
    endforeach()
    foreach(plant IN LISTS round)
        if(ROUND_PASSES AND failed)
            string(APPEND problems "${what_${plant}}: refused\n${output}\n")
        elseif(NOT ROUND_PASSES AND NOT failed)
            string(APPEND problems "${what_${plant}}: the tree builds\n")
        elseif(NOT ROUND_PASSES AND NOT output MATCHES "${expect_${plant}}")
            string(APPEND problems "${what_${plant}}: no refusal names it\n")
        endif()
    endforeach()
    if(problems AND NOT ROUND_PASSES)
        string(APPEND problems "(the round's output: ${output})\n")
    endif()
    set(planted "")
    set(round "")
endmacro()

# First round, the build's: includes whose folder no include root of the library holds.
set(missing "(No such file|file not found)")
foreach(kind "ui/kit;ui_kit;face/Face.h" "ui/kit;ui_kit;faceplate/Faceplate.h"
             "ui/face;ui_face;faceplate/Faceplate.h" "ui/faceplate;ui_faceplate;face/Face.h"
             "ui/face;ui_face;editions/b/B.h" "ui/kit;ui_kit;editions/c/C.h"
             "ui/windscreen;ui_windscreen;editions/b/B.h" "ui/editions/b;ui_b;editions/c/C.h"
             "ui/editions/b/world;ui_b_world;editions/c/C.h" "ui/editions/c;ui_c;faceplate/Faceplate.h"
             "ui/face;ui_face;gen/Gen.h" "ui/face;ui_face;glue/Glue.h" "ui/editions/b;ui_b;editions/Records.h")
    list(GET kind 0 folder)
    list(GET kind 1 target)
    list(GET kind 2 header)
    string(REPLACE "." "\\." pattern "${header}")
    set(error "Planted@N@\\.cpp:[0-9:]+ (fatal )?error: ('${pattern}'|${pattern}:) ${missing}")
    plant("${folder} includes ${header}" EXPECT "${error}"
          ADD "${folder}/Planted@N@.cpp" "#include \"${header}\""
              "${folder}/CMakeLists.txt" "target_sources(${target} PRIVATE Planted@N@.cpp)")
endforeach()
# A header that only a higher layer reads is compiled under its own layer's roots as well.
plant("a header of the scene frame that an edition reads includes the edition's"
      EXPECT "Shade@N@\\.h:[0-9:]+ (fatal )?error: ('editions/b/B\\.h'|editions/b/B\\.h:) ${missing}"
      ADD ui/windscreen/Shade@N@.h "#pragma once\n#include \"editions/b/B.h\""
          ui/editions/b/Planted@N@.cpp "#include \"windscreen/Shade@N@.h\""
          ui/editions/b/CMakeLists.txt "target_sources(ui_b PRIVATE Planted@N@.cpp)")
check_round()

# Second round, the configuration's: links that would show an include root above,
foreach(kind "ui/kit;ui_kit;ui_face;ui/face, not below ui/kit"
             "ui/face;ui_face;ui_faceplate;ui/faceplate, not below ui/face"
             "ui/faceplate;ui_faceplate;ui_face;ui/face, not below ui/faceplate"
             "ui/windscreen;ui_windscreen;ui_b;ui/editions/b, not below ui/windscreen"
             "ui/editions/b;ui_b;ui_c;ui/editions/c, not below ui/editions/b"
             "ui/editions/b/world;ui_b_world;ui_c;ui/editions/c, not below ui/editions/b"
             "ui/editions/c;ui_c;ui_faceplate;ui/faceplate, not below ui/editions/c"
             "ui/face;ui_face;tools_gen;tools/gen, above the editors"
             "ui/kit;ui_kit;app_glue;app/glue, above the editors"
             "ui/face;ui_face;shipped_editions;editions, above the editors")
    list(GET kind 0 folder)
    list(GET kind 1 target)
    list(GET kind 2 library)
    list(GET kind 3 reason)
    plant("${target} links ${library}" EXPECT "${target} links ${library}: ${reason}"
          ADD "${folder}/CMakeLists.txt" "target_link_libraries(${target} PRIVATE ${library})")
endforeach()
# include folders that show more than the layers below,
foreach(kind "ui/kit;ui_kit;<source>/ui;ui/, which holds several layers"
             "ui/chrome;ui_chrome;<source>;it shows every layer"
             "ui/faceplate;ui_faceplate;<source>/ui/face/;ui/face, not below ui/faceplate"
             "ui/windscreen;ui_windscreen;<build>/ui-layers/faceplate;not below ui/windscreen"
             "ui/editions/b;ui_b;<build>/ui-layers/faceplate;not below ui/editions/b"
             "ui/editions/c;ui_c;<source>/tools;tools, above the editors")
    list(GET kind 0 lists)
    list(GET kind 1 target)
    list(GET kind 2 folder)
    list(GET kind 3 reason)
    # The refusal names the folder: another plant's may refuse another folder of the target.
    string(REGEX REPLACE "^<(source|build)>" "" named "${folder}")
    string(REPLACE "." "\\." named "${named}")
    plant("${target} compiles with ${folder}"
          EXPECT "${target} compiles with the include folder [^ ]*${named}: ${reason}"
          ADD "${lists}/CMakeLists.txt" "target_include_directories(${target} PRIVATE \"${folder}\")")
endforeach()
# and includes past every root, which only the scan sees.
foreach(kind "ui/kit;ui_kit;../face/Face.h;leaves ui/kit"
             "ui/faceplate;ui_faceplate;kit/../face/Face.h;leaves ui/faceplate"
             "ui/editions/b/world;ui_b_world;../../c/C.h;leaves ui/editions/b"
             "ui/face;ui_face;../../tools/gen/Gen.h;leaves ui/face"
             "ui/face;ui_face;@TREE@/ui/faceplate/Faceplate.h;is an absolute path")
    list(GET kind 0 folder)
    list(GET kind 1 target)
    list(GET kind 2 header)
    list(GET kind 3 reason)
    plant("${folder} includes ${header}" EXPECT "${folder}/Planted@N@\\.cpp: [^ ]* ${reason}"
          ADD "${folder}/Planted@N@.cpp" "#include \"${header}\""
              "${folder}/CMakeLists.txt" "target_sources(${target} PRIVATE Planted@N@.cpp)")
endforeach()
check_round()

# Last, ".." that stays in the layer's folder is the layer's own business, and the tree is whole
# again.
plant("ui/editions/b/world includes ../B.h"
      ADD ui/editions/b/world/Planted@N@.cpp "#include \"../B.h\""
          ui/editions/b/world/CMakeLists.txt "target_sources(ui_b_world PRIVATE Planted@N@.cpp)")
check_round(PASSES)

if(problems)
    message(FATAL_ERROR "upward includes and links the layers let through:\n${problems}")
endif()
