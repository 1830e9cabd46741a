# The codes the framework's plug-in and standalone clients are compiled with.
#
# KESTRUNE_VERSION_CODE: the project's version as the framework's 0xMMmmpp (major, minor, patch).
math(EXPR KESTRUNE_VERSION_CODE "(${PROJECT_VERSION_MAJOR} << 16) + (${PROJECT_VERSION_MINOR} << 8) + ${PROJECT_VERSION_PATCH}"
     OUTPUT_FORMAT HEXADECIMAL)

# kestrune_four_char_code(<result> <four characters>): the code as a number, first character highest
# (an edition's plug-in code, "Kzex" → 0x4b7a6578).
function(kestrune_four_char_code result code)
    set(code_hex "0x")
    foreach(i RANGE 3)
        string(SUBSTRING "${code}" ${i} 1 char)
        string(HEX "${char}" char_hex)
        string(APPEND code_hex "${char_hex}")
    endforeach()
    set(${result} "${code_hex}" PARENT_SCOPE)
endfunction()
