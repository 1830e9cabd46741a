cmake_minimum_required(VERSION 3.22)
# Finishes the LV2 description the framework's helper wrote into a bundle (-DBUNDLE=<folder>):
#   - the plug-in's class becomes lv2:AmplifierPlugin, so that hosts file it with the amplifiers as
#     the VST3 hosts file it under "Fx|Distortion" (the framework writes the plain lv2:Plugin);
#   - the maintainer's e-mail address goes when the product has none: the framework writes an
#     empty IRI, which a host resolves to the description file's own file: address.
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

file(WRITE "${file}" "${text}")
