#include "AudioUnitLayer.h"

namespace kestruneamp::au
{
std::string fourCharText (FourCharCode code)
{
    std::string text (4, ' ');
    for (size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char> ((code >> (8 * (3 - i))) & 0xff);
    return text;
}

OSStatus getComponentDescription (AudioComponentInstance instance, AudioComponentDescription& description) noexcept
{
    constexpr OSStatus invalidInstance = -50; // the host interface's parameter error

    if (instance == nullptr || ! instance->description)
        return invalidInstance;

    description = *instance->description;
    return 0;
}
} // namespace kestruneamp::au

namespace ausdk
{
AUException::AUException (kestruneamp::au::OSStatus status)
    : std::runtime_error ("OSStatus " + std::to_string (status)), statusCode (status)
{
}
} // namespace ausdk
