#include "MidiSheet.h"

#include "processor/Lineup.h"

namespace kestruneamp::editionart
{
juce::String midiSheet (const channels::Lineup& lineup)
{
    juce::String sheet = "MIDI commands\n"
                         "Program changes choose the channel and controllers 23 to 26 play the drive and the tone knobs, on any "
                         "MIDI channel.\n"
                         "\n";
    for (size_t i = 0; i < lineup.channels.size(); ++i)
        sheet << "PC " << static_cast<int> (i) << "\tchannel " << lineup.channels[i].name << "\n";
    sheet << "CC 23\tdrive\n"
             "CC 24\tbass, centre at 64\n"
             "CC 25\tmiddle, centre at 64\n"
             "CC 26\ttreble, centre at 64\n";
    return sheet;
}
} // namespace kestruneamp::editionart
