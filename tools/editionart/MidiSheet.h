#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp::channels
{
struct Lineup;
}

namespace kestruneamp::editionart
{
// An edition's MIDI command sheet ("midi.txt"): a heading, a sentence, and one command with what
// it does per line, for the commands that act in a bass edition over the line-up: a program
// change per channel, the drive and the three tone bands. Controller 20 reaches an edition switch
// that none of the editions has, and controllers 21 and 22 switch the cabinet's filters, which the
// bass chain keeps off, so the sheet leaves them out.
juce::String midiSheet (const channels::Lineup& lineup);
} // namespace kestruneamp::editionart
