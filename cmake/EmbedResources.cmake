# Writes <NAMESPACE>.h and <NAMESPACE>.cpp into OUT_DIR from MANIFEST, whose lines read
# "identifier|file name|path". Run by the build (cmake -P) whenever a listed file changes.

file(STRINGS "${MANIFEST}" lines)

set(header "// Generated from the ${NAMESPACE} resource list: do not edit.\n#pragma once\n\nnamespace ${NAMESPACE}\n{\n")
set(body "// Generated from the ${NAMESPACE} resource list: do not edit.\n#include \"${NAMESPACE}.h\"\n\n#include <cstdint>\n\nnamespace ${NAMESPACE}\n{\nnamespace\n{\n")
set(names "")
set(files "")
set(cases "")
set(count 0)

foreach(line IN LISTS lines)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 identifier)
    list(GET fields 1 file_name)
    list(GET fields 2 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    # One extra zero byte keeps text resources usable as C strings; the size excludes it.
    string(APPEND body "const unsigned char data_${count}[] = {\n${bytes}0 };\n\n")
    string(APPEND header "    extern const char* const ${identifier};\n    const int ${identifier}Size = ${size};\n\n")
    string(APPEND names "    \"${identifier}\",\n")
    string(APPEND files "    \"${file_name}\",\n")
    string(APPEND cases "        case hashOf (\"${identifier}\"): dataSizeInBytes = ${size}; return ${identifier};\n")
    math(EXPR count "${count} + 1")
endforeach()

string(APPEND header "    // Number of entries in namedResourceList and originalFilenames.\n"
                     "    const int namedResourceListSize = ${count};\n\n"
                     "    // The identifiers of all files, in list order.\n"
                     "    extern const char* namedResourceList[];\n\n"
                     "    // The file names (without folders), in the same order.\n"
                     "    extern const char* originalFilenames[];\n\n"
                     "    // The bytes of a file by identifier, matched by the identifier's hash; null with a size of 0\n"
                     "    // when the identifier is null, empty or not in the list.\n"
                     "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
                     "    // The file name of an identifier of namedResourceList, or null.\n"
                     "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n}\n")

# Each byte counts as a signed 8-bit value extended to 32 bits, the sum wraps modulo 2^32.
string(APPEND body "constexpr std::uint32_t hashOf (const char* text)\n{\n"
                   "    std::uint32_t h = 0;\n"
                   "    for (; *text != 0; ++text)\n"
                   "        h = 31u * h + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*text)));\n"
                   "    return h;\n}\n} // namespace\n\n")

set(index 0)
foreach(line IN LISTS lines)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 identifier)
    string(APPEND body "const char* const ${identifier} = reinterpret_cast<const char*> (data_${index});\n")
    math(EXPR index "${index} + 1")
endforeach()

if(count EQUAL 0)
    set(names "    nullptr\n")
    set(files "    nullptr\n")
endif()

string(APPEND body "\nconst char* namedResourceList[] =\n{\n${names}};\n\n"
                   "const char* originalFilenames[] =\n{\n${files}};\n\n"
                   "const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)\n{\n"
                   "    dataSizeInBytes = 0;\n\n"
                   "    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)\n"
                   "        return nullptr;\n\n"
                   "    switch (hashOf (resourceNameUTF8))\n    {\n${cases}"
                   "        default: break;\n    }\n\n"
                   "    return nullptr;\n}\n\n"
                   "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
                   "    if (resourceNameUTF8 == nullptr)\n"
                   "        return nullptr;\n\n"
                   "    for (int i = 0; i < namedResourceListSize; ++i)\n"
                   "    {\n"
                   "        const char* a = namedResourceList[i];\n"
                   "        const char* b = resourceNameUTF8;\n"
                   "        while (*a != 0 && *a == *b) { ++a; ++b; }\n"
                   "        if (*a == *b)\n"
                   "            return originalFilenames[i];\n"
                   "    }\n\n"
                   "    return nullptr;\n}\n} // namespace ${NAMESPACE}\n")

# Rewrite only what changed, so an untouched set does not recompile.
file(CONFIGURE OUTPUT "${OUT_DIR}/${NAMESPACE}.h" CONTENT "${header}" @ONLY)
file(CONFIGURE OUTPUT "${OUT_DIR}/${NAMESPACE}.cpp" CONTENT "${body}" @ONLY)
