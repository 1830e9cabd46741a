#include "AuEditions.h"

namespace kestruneamp
{
namespace
{
constexpr const char* editionTags[] { "audio-effect", "guitar", "amplifier", nullptr };
constexpr const char* category = "Fx|Distortion";
} // namespace

const std::array<AuEdition, 4> auEditions { {
    { "KestruneBass", "Kzex", "com.vashtrel.kestrunebass", category, editionTags },
    { "CindralBass", "Cqlm", "com.vashtrel.cindralbass", category, editionTags },
    { "MarluneBass", "Mtwp", "com.vashtrel.marlunebass", category, editionTags },
    { "QuorvaleBass", "Qvxa", "com.vashtrel.quorvalebass", category, editionTags },
} };

const AuEdition& auEditionRow (au::AudioComponentInstance instance)
{
    au::AudioComponentDescription description;

    if (au::getComponentDescription (instance, description) == 0)
        for (const auto& row : auEditions)
            if (description.componentSubType == au::fourCharCode (row.subtype))
                return row;

    throw ausdk::AUException (au::failedInitialization);
}
} // namespace kestruneamp
