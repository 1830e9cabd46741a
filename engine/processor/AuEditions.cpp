#include "AuEditions.h"

#include "AmpProcessor.h"
#include "Editions.h"

#include <cstring>

namespace kestruneamp
{
namespace
{
constexpr const char* editionTags[] { "audio-effect", "guitar", "amplifier", nullptr };
constexpr const char* category = "Fx|Distortion";
} // namespace

const std::array<AuEdition, 4> auEditions {{
    { "KestruneBass", "Kzex", "com.vashtrel.kestrunebass", category, editionTags },
    { "CindralBass", "Cqlm", "com.vashtrel.cindralbass", category, editionTags },
    { "MarluneBass", "Mtwp", "com.vashtrel.marlunebass", category, editionTags },
    { "QuorvaleBass", "Qvxa", "com.vashtrel.quorvalebass", category, editionTags },
}};

const std::array<EditionFactory, 4> editionFactories {{
    { "Kzex", ampProduct },
    { "Cqlm", cindral::product },
    { "Mtwp", fathomel::product },
    { "Qvxa", quor::product },
}};

const AuEdition& auEditionRow (au::AudioComponentInstance instance)
{
    au::AudioComponentDescription description;

    if (au::getComponentDescription (instance, description) == 0)
        for (const auto& row : auEditions)
            if (description.componentSubType == au::fourCharCode (row.subtype))
                return row;

    throw ausdk::AUException (au::failedInitialization);
}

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
