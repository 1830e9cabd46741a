#include "ProcessorFactory.h"

#include "Products.h"
#include "processor/AmpProcessor.h"

#include <cstring>

namespace kestruneamp
{
const std::array<EditionFactory, 4> editionFactories { {
    { "Kzex", ampProduct },
    { "Cqlm", cindral::product },
    { "Mtwp", fathomel::product },
    { "Qvxa", quor::product },
} };

std::unique_ptr<AmpProcessor> createAmpProcessor (const AuEdition& row)
{
    for (const auto& factory : editionFactories)
        if (std::memcmp (row.subtype, factory.subtype, 4) == 0)
            return std::make_unique<AmpProcessor> (factory.product()); // 64-byte aligned by the class

    return nullptr;
}

std::unique_ptr<AmpProcessor> createPluginProcessor (au::FourCharCode pluginCode)
{
    au::ComponentInstanceRecord instance;
    instance.description = au::AudioComponentDescription { au::fourCharCode ("aufx"), pluginCode, au::fourCharCode ("Vshl"), 0, 0 };
    return createAmpProcessor (auEditionRow (&instance));
}
} // namespace kestruneamp
