#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The little of the AudioUnit host interface this system uses, written here because the platform
// has none: the component description a host opens a plug-in under, the instance that carries it,
// and the exception that carries an AudioUnit status. The edition table and its factory run
// through this layer in every build; on Linux the plug-in entry builds an instance record from the
// plug-in code it was compiled with.
namespace kestruneamp::au
{
using OSStatus = std::int32_t;
using FourCharCode = std::uint32_t;

// The status of a failed initialisation.
inline constexpr OSStatus failedInitialization = -10875;

// A four-character code as the 32-bit number AudioUnit compares: first character highest.
constexpr FourCharCode fourCharCode (std::string_view text) noexcept
{
    FourCharCode code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char> (i < text.size() ? text[i] : ' ');
    return code;
}

std::string fourCharText (FourCharCode code);

struct AudioComponentDescription
{
    FourCharCode componentType = 0;
    FourCharCode componentSubType = 0;
    FourCharCode componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
};

// What the host created: the component it opened, with its description when it can be read.
struct ComponentInstanceRecord
{
    std::optional<AudioComponentDescription> description;
};

using AudioComponentInstance = const ComponentInstanceRecord*;

// Reads the description of the instance's component; a status other than 0 when it cannot.
OSStatus getComponentDescription (AudioComponentInstance instance, AudioComponentDescription& description) noexcept;
} // namespace kestruneamp::au

namespace ausdk
{
// An AudioUnit failure: carries the status, and says "OSStatus " followed by its number.
class AUException : public std::runtime_error
{
public:
    explicit AUException (kestruneamp::au::OSStatus status);

    kestruneamp::au::OSStatus status() const noexcept { return statusCode; }

private:
    kestruneamp::au::OSStatus statusCode;
};
} // namespace ausdk
