cmake_minimum_required(VERSION 3.22)
# Disassembles built plug-ins: outside the hot kernels' AVX2 and AVX-512 builds no instruction may
# need more than the x86-64 baseline, or a host on an older processor would crash while scanning.
# The wide kernels of each library sit between the local symbols
# kestrune_kernels_<library>_<path>_begin and _end (cmake/KernelVariants.cmake; every library has
# the avx2 path, some the avx512 path as well); everything else, in the same disassembly, is
# searched for instructions that use the vector extensions (VEX or EVEX encoded, ymm or zmm
# registers) or the bit-manipulation and byte-order instructions of x86-64-v3, and for direct calls
# and jumps into a kernel range: the baseline reaches the kernels only through their tables, so a
# wide copy of an inline function that the linker let stand in for the baseline's shows up either
# way. Each kernel range must itself show AVX instructions, so a search that finds nothing is known
# to work.
#
# -DOBJDUMP=<objdump> -DNM=<nm> -DPLUGINS=<binary|binary|...> -DKERNELS=<library|library|...>
# (the libraries with wide kernels; empty when the build has none)

string(REPLACE "|" ";" plugins "${PLUGINS}")
string(REPLACE "|" ";" kernels "${KERNELS}")

# One disassembly of the whole binary. Inside a kernel range the program only notes that the range
# shows an AVX instruction; everywhere else it prints each instruction that needs more than the
# baseline, and each direct call or jump into a kernel range. At the end it prints "silent <name>"
# for each range that showed none. Ranges: "begin:end:name ..." with begin and end as 16 hex
# digits, sorted by begin; addresses are padded to compare as text.
set(program [=[
function pad(h) { return substr("0000000000000000", 1, 16 - length(h)) h }
function rangeOf(address,    i) { for (i = 1; i <= count; ++i) if (address >= lo[i] && address < hi[i]) return i; return 0 }
function here() { return rangeOf(pad(substr($1, 1, length($1) - 1))) }
BEGIN { count = split(ranges, list, " "); for (i = 1; i <= count; ++i) { split(list[i], part, ":"); lo[i] = part[1]; hi[i] = part[2]; name[i] = part[3] } }
/	(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|lzcnt|movbe)( |$)|%[yz]mm|%k[0-7]/ {
    inside = here()
    if (inside) wide[inside] = 1
    else print
    next
}
$2 ~ /^(call|jmp|j[a-z]+)$/ && $3 ~ /^[0-9a-f]+$/ && rangeOf(pad($3)) && !here() { print "a branch into the wide kernels: " $0 }
END { for (i = 1; i <= count; ++i) if (!wide[i]) print "silent " name[i] }
]=])

foreach(plugin IN LISTS plugins)
    # Only the kernels' marks of the symbol table: the regular expressions below are slow on all of it.
    execute_process(COMMAND "${NM}" "${plugin}" COMMAND grep -F kestrune_kernels_
                    OUTPUT_VARIABLE symbols RESULTS_VARIABLE results ERROR_VARIABLE error)
    if(NOT results MATCHES "^0;[01]$")
        message(FATAL_ERROR "${NM} ${plugin} failed (${results}): ${error}")
    endif()

    # The kernel ranges as begin:end:name, sorted by begin (nm prints addresses of one width, so
    # they sort as text).
    set(ranges "")
    foreach(library IN LISTS kernels)
        foreach(path avx2 avx512)
            string(REGEX MATCH "([0-9a-f]+) [tT] kestrune_kernels_${library}_${path}_begin" begin "${symbols}")
            set(begin "${CMAKE_MATCH_1}")
            string(REGEX MATCH "([0-9a-f]+) [tT] kestrune_kernels_${library}_${path}_end" end "${symbols}")
            set(end "${CMAKE_MATCH_1}")
            if(begin STREQUAL "" OR end STREQUAL "")
                if(path STREQUAL "avx2")
                    message(FATAL_ERROR "${plugin} shows no AVX2 kernels of ${library}: nothing to tell apart")
                endif()
                continue()
            endif()
            list(APPEND ranges "${begin}:${end}:${path}_kernels_of_${library}")
        endforeach()
    endforeach()
    list(SORT ranges)
    string(REPLACE ";" " " ranges "${ranges}")

    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${plugin}"
                    COMMAND awk -v "ranges=${ranges}" "${program}"
                    OUTPUT_VARIABLE found RESULTS_VARIABLE results ERROR_VARIABLE error)
    if(NOT results STREQUAL "0;0")
        message(FATAL_ERROR "${OBJDUMP} -d ${plugin} failed (${results}): ${error}")
    endif()

    string(REGEX MATCHALL "silent [^\n]+" silent "${found}")
    if(silent)
        string(REPLACE "silent " "" silent "${silent}")
        message(FATAL_ERROR "${plugin}: these kernels show no AVX instruction, so the search is broken: ${silent}")
    endif()
    if(NOT found STREQUAL "")
        string(SUBSTRING "${found}" 0 2000 found)
        message(FATAL_ERROR "${plugin} needs more than the x86-64 baseline outside the wide kernels:\n${found}")
    endif()
endforeach()
