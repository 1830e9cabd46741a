#include "PresetSound.h"

namespace kestruneamp::channels
{
juce::String presetSoundDigest (const juce::ValueTree& soundTree)
{
    const auto xml = soundTree.createXml();
    const auto text = xml != nullptr ? xml->toString() : juce::String();

    // The framework's 64-bit text hash: h = 101 h + c over the code points, modulo 2^64, written
    // in lower-case hexadecimal without leading zeros.
    return juce::String::toHexString (text.hashCode64());
}
} // namespace kestruneamp::channels
