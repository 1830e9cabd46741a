cmake_minimum_required(VERSION 3.22)
# Disassembles built plug-ins: outside the hot kernels' AVX2 and AVX-512 builds no instruction may
# need more than the x86-64 baseline, or a host on an older processor would crash while scanning.
# The wide kernels of each library sit between the local symbols
# kestrune_kernels_<library>_<path>_begin and _end (cmake/KernelVariants.cmake; every library has
# the avx2 path, some the avx512 path as well); everything else is disassembled piece by piece and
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

# Prints each instruction that needs more than the baseline, and each direct call or jump into a
# kernel range (ranges: "begin:end ..." as 16 hex digits; targets are padded to compare as text).
set(program [=[
function pad(h) { h = sprintf("%16s", h); gsub(/ /, "0", h); return h }
BEGIN { count = split(ranges, list, " "); for (i = 1; i <= count; ++i) { split(list[i], pair, ":"); lo[i] = pair[1]; hi[i] = pair[2] } }
/	(v[a-z0-9]+|andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|lzcnt|movbe)( |$)|%[yz]mm|%k[0-7]/ { print; next }
$2 ~ /^(call|jmp|j[a-z]+)$/ && $3 ~ /^[0-9a-f]+$/ {
    target = pad($3)
    for (i = 1; i <= count; ++i)
        if (target >= lo[i] && target < hi[i]) { print "a branch into the wide kernels: " $0; next }
}
]=])

# What the program prints for the code between two addresses (0 for no limit), the first of it.
function(find_instructions result plugin from to ranges)
    set(range "")
    if(NOT from STREQUAL "0")
        list(APPEND range --start-address=${from})
    endif()
    if(NOT to STREQUAL "0")
        list(APPEND range --stop-address=${to})
    endif()
    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn ${range} "${plugin}"
                    COMMAND awk -v "ranges=${ranges}" "${program}"
                    OUTPUT_VARIABLE found RESULTS_VARIABLE results ERROR_VARIABLE error)
    if(NOT results STREQUAL "0;0")
        message(FATAL_ERROR "${OBJDUMP} -d ${plugin} failed (${results}): ${error}")
    endif()
    string(SUBSTRING "${found}" 0 2000 found)
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(find_baseline_breaches plugin from to ranges)
    find_instructions(outside "${plugin}" ${from} ${to} "${ranges}")
    if(NOT outside STREQUAL "")
        message(FATAL_ERROR "${plugin} needs more than the x86-64 baseline outside the wide kernels "
                            "(addresses ${from} to ${to}, 0 for the end):\n${outside}")
    endif()
endfunction()

foreach(plugin IN LISTS plugins)
    execute_process(COMMAND "${NM}" "${plugin}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "${NM} ${plugin} failed: ${error}")
    endif()

    # The kernel ranges as begin:end addresses, sorted by begin (nm prints addresses of one width,
    # so they sort as text).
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
            find_instructions(inside "${plugin}" 0x${begin} 0x${end} "")
            if(inside STREQUAL "")
                message(FATAL_ERROR "${plugin}: the ${path} kernels of ${library} show no AVX instruction; the search is broken")
            endif()
            list(APPEND ranges "${begin}:${end}")
        endforeach()
    endforeach()
    list(SORT ranges)
    string(REPLACE ";" " " padded "${ranges}")

    # Everything before, between and after the ranges.
    set(from 0)
    foreach(range IN LISTS ranges)
        string(REPLACE ":" ";" pair "${range}")
        list(GET pair 0 begin)
        list(GET pair 1 end)
        find_baseline_breaches("${plugin}" ${from} 0x${begin} "${padded}")
        set(from 0x${end})
    endforeach()
    find_baseline_breaches("${plugin}" ${from} 0 "${padded}")
endforeach()
