# Writes OUT, a source defining chromeFontChunks (declared in ChromeFontChunks.h): the font file
# FONT as standard base64 text in chunks of 4000 characters, the last one shorter. Run by the
# build (cmake -P) whenever the font changes.

find_program(BASE64_PROGRAM base64 REQUIRED)
execute_process(COMMAND "${BASE64_PROGRAM}" -w 4000 "${FONT}" OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not encode ${FONT}")
endif()

string(STRIP "${text}" text)
string(REPLACE "\n" ";" chunks "${text}")
set(body "// Generated from the chrome typeface's font file: do not edit.\n#include \"ChromeFontChunks.h\"\n\nnamespace kestruneamp\n{\nconst char* const chromeFontChunks[] = {\n")
set(count 0)
foreach(chunk IN LISTS chunks)
    string(APPEND body "    \"${chunk}\",\n")
    math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\n\nconst int chromeFontChunkCount = ${count};\n} // namespace kestruneamp\n")
file(CONFIGURE OUTPUT "${OUT}" CONTENT "${body}" @ONLY)
