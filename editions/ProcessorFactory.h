#pragma once

#include "processor/AuEditions.h"

#include <array>
#include <memory>

// The processor factory: an edition's processor built from its AudioUnit row, over the shipped
// edition records (Products.h).
namespace kestruneamp
{
class AmpProcessor;
struct Product;

// The processor factory's table: a subtype code and the getter of its edition's Product, compared
// in this order.
struct EditionFactory
{
    const char* subtype;
    const Product& (*product)();
};

extern const std::array<EditionFactory, 4> editionFactories;

// A new processor for the row's edition, or none when the row's subtype is not in the factory
// table. A constructor exception passes on (the aligned memory is released).
std::unique_ptr<AmpProcessor> createAmpProcessor (const AuEdition& row);

// The processor of the edition a plug-in was built for: the plug-in code taken as the component
// subtype, chosen through the AudioUnit table (auEditionRow) and the factory table above. Throws
// like auEditionRow for an unknown code.
std::unique_ptr<AmpProcessor> createPluginProcessor (au::FourCharCode pluginCode);
} // namespace kestruneamp
