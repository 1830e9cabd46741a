cmake_minimum_required(VERSION 3.22)
# Declares MIDI on the control input of an LV2 plug-in description (dsp.ttl, as the framework's
# helper writes it): LV2 hosts send MIDI only to an atom input that supports midi:MidiEvent. The
# framework's plug-in reads every MIDI event arriving on that input whatever the description says.
# Run after each helper run; a description that already declares it is left as it is.
if(NOT DESCRIPTION OR NOT EXISTS "${DESCRIPTION}")
    message(FATAL_ERROR "Lv2MidiInput.cmake: no description at '${DESCRIPTION}'")
endif()

file(READ "${DESCRIPTION}" text)
string(FIND "${text}" "a lv2:InputPort , atom:AtomPort ;" port)
if(port EQUAL -1)
    message(FATAL_ERROR "${DESCRIPTION}: no atom input port to declare MIDI on")
endif()
string(SUBSTRING "${text}" 0 ${port} head)
string(SUBSTRING "${text}" ${port} -1 tail)

# The port's own statements end at the closing bracket of its node.
string(FIND "${tail}" "]" end)
string(SUBSTRING "${tail}" 0 ${end} statements)
if(statements MATCHES "midi:MidiEvent")
    return()
endif()

set(supports "atom:supports\n")
string(FIND "${statements}" "${supports}" at)
if(at EQUAL -1 OR NOT text MATCHES "@prefix midi: ")
    message(FATAL_ERROR "${DESCRIPTION}: the atom input port's description is not the one expected")
endif()
string(LENGTH "${supports}" length)
math(EXPR at "${at} + ${length}")
string(SUBSTRING "${tail}" 0 ${at} before)
string(SUBSTRING "${tail}" ${at} -1 after)
file(WRITE "${DESCRIPTION}" "${head}${before}\t\t\tmidi:MidiEvent ,\n${after}")
