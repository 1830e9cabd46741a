#pragma once

#include "AudioUnitLayer.h"

#include <array>

namespace kestruneamp
{
// One edition as an AudioUnit component. Only the subtype is read by the code; the other fields
// describe the component. The processor factory that builds a row's processor is above the
// engine (editions/ProcessorFactory.h).
struct AuEdition
{
    const char* productName;
    const char* subtype; // four characters
    const char* bundleId;
    const char* category;
    const char* const* tags; // ended by a null entry
};

// The plug-in's editions in table order: A "Kzex", D "Cqlm", C "Mtwp", B "Qvxa".
extern const std::array<AuEdition, 4> auEditions;

// The row of the instance's subtype. Throws ausdk::AUException with status -10875 when the
// description cannot be read or the subtype is none of the four.
const AuEdition& auEditionRow (au::AudioComponentInstance instance);
} // namespace kestruneamp
