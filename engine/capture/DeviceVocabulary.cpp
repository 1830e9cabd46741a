#include "capture/DeviceLibrary.h"

namespace kestruneamp::device
{
DeviceLibrary::ToneType toneTypeFromText (std::string_view text)
{
    const auto word = wendmark::rigplayer::foldedWord (text);
    if (word == "edge")
        return DeviceLibrary::edge;
    if (word == "crunch")
        return DeviceLibrary::crunch;
    if (word == "hi-gain" || word == "high-gain")
        return DeviceLibrary::hiGain;
    if (word == "modern")
        return DeviceLibrary::modern;
    return DeviceLibrary::clean;
}

DeviceLibrary::Slot slotFromText (std::string_view text)
{
    const auto word = wendmark::rigplayer::foldedWord (text);
    if (word.empty())
        return DeviceLibrary::unspecified;
    if (word == "pedal")
        return DeviceLibrary::pedal;
    if (word == "preamp" || word == "amp")
        return DeviceLibrary::amp;
    return DeviceLibrary::other;
}

std::string metaValue (const wendmark::rigplayer::TextMap& map, const std::string& key)
{
    const auto it = map.find (key);
    return it == map.end() ? std::string() : it->second;
}
} // namespace kestruneamp::device
