#include "MidiRecord.h"

namespace kestruneamp
{
MidiRecord::MidiRecord() noexcept
{
    programNumber.store (-1);
    for (auto& cc : controllers)
        cc.exchange (-1);
}

bool MidiRecord::capture (const juce::MidiBuffer& midi) noexcept
{
    bool recorded = false;
    for (const auto event : midi)
    {
        const auto* data = event.data;
        if (event.numBytes == 3 && (data[0] & 0xf0) == 0xb0)
        {
            controllers[index (data[1])].store (data[2] & 0x7f);
            recorded = true;
        }
        else if (event.numBytes == 2 && (data[0] & 0xf0) == 0xc0)
        {
            programNumber.store (data[1] & 0x7f);
            recorded = true;
        }
    }
    return recorded;
}
} // namespace kestruneamp
