#pragma once

#include "AudioUnitLayer.h"

#include <array>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;
struct Product;

// One edition as an AudioUnit component. Only the subtype is read by the code; the other fields
// describe the component.
struct AuEdition
{
    const char* productName;
    const char* subtype;   // four characters
    const char* bundleId;
    const char* category;
    const char* const* tags; // ended by a null entry
};

// The plug-in's editions in table order: A "Kzex", D "Cqlm", C "Mtwp", B "Qvxa".
extern const std::array<AuEdition, 4> auEditions;

// The processor factory's table: a subtype code and the getter of its edition's Product, compared
// in this order.
struct EditionFactory
{
    const char* subtype;
    const Product& (*product)();
};

extern const std::array<EditionFactory, 4> editionFactories;

// The row of the instance's subtype. Throws ausdk::AUException with status -10875 when the
// description cannot be read or the subtype is none of the four.
const AuEdition& auEditionRow (au::AudioComponentInstance instance);

// A new processor for the row's edition, or none when the row's subtype is not in the factory
// table. A constructor exception passes on (the aligned memory is released).
std::unique_ptr<AmpProcessor> createAmpProcessor (const AuEdition& row);

// The processor of the edition a plug-in was built for: the plug-in code taken as the component
// subtype, chosen through the table above. Throws like auEditionRow for an unknown code.
std::unique_ptr<AmpProcessor> createPluginProcessor (au::FourCharCode pluginCode);
} // namespace kestruneamp
