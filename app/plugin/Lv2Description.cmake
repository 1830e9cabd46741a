cmake_minimum_required(VERSION 3.22)
# Finishes the LV2 description the framework's helper wrote into a bundle (-DBUNDLE=<folder>):
#   - the plug-in's class becomes lv2:AmplifierPlugin, so that hosts file it with the amplifiers as
#     the VST3 hosts file it under "Fx|Distortion" (the framework writes the plain lv2:Plugin);
#   - the maintainer's e-mail address goes when the product has none: the framework writes an
#     empty IRI, which a host resolves to the description file's own file: address;
#   - the control input declares MIDI: LV2 hosts send MIDI only to an atom input that supports
#     midi:MidiEvent, and the framework's helper declares it only when the processor says it
#     accepts MIDI, which ours does not. The framework's plug-in reads every MIDI event arriving
#     on that input whatever the description says.
# Any other text stays as the helper wrote it; a description that lacks what is replaced here
# fails the build, so a new framework's layout is noticed.
set(file "${BUNDLE}/dsp.ttl")
file(READ "${file}" text)

set(plain_class "\n\ta lv2:Plugin ;\n\tdoap:name ")
string(FIND "${text}" "${plain_class}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${file}: the plug-in's class line is not where the framework writes it")
endif()
string(REPLACE "${plain_class}" "\n\ta lv2:Plugin , lv2:AmplifierPlugin ;\n\tdoap:name " text "${text}")

set(empty_mail "\t\tfoaf:mbox <> ;\n")
string(FIND "${text}" "${empty_mail}" at)
if(NOT at EQUAL -1)
    string(REPLACE "${empty_mail}" "" text "${text}")
endif()

string(FIND "${text}" "a lv2:InputPort , atom:AtomPort ;" port)
if(port EQUAL -1)
    message(FATAL_ERROR "${file}: no atom input port to declare MIDI on")
endif()
string(SUBSTRING "${text}" 0 ${port} head)
string(SUBSTRING "${text}" ${port} -1 tail)
# The port's own statements end at the closing bracket of its node.
string(FIND "${tail}" "]" end)
string(SUBSTRING "${tail}" 0 ${end} statements)
if(NOT statements MATCHES "midi:MidiEvent")
    set(supports "atom:supports\n")
    string(FIND "${statements}" "${supports}" at)
    if(at EQUAL -1 OR NOT text MATCHES "@prefix midi: ")
        message(FATAL_ERROR "${file}: the atom input port's description is not the one expected")
    endif()
    string(LENGTH "${supports}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${tail}" 0 ${at} before)
    string(SUBSTRING "${tail}" ${at} -1 after)
    set(text "${head}${before}\t\t\tmidi:MidiEvent ,\n${after}")
endif()

file(WRITE "${file}" "${text}")
