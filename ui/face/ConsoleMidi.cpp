// The console plays from a MIDI controller through the channel engine's poll, which it runs 100
// times a second while it is open (the engine's own tick polls only while no console is): a
// program change goes through the console's channel choice, controller 20 to its edition switch,
// and the history keys follow a poll that took controllers.
#include "Console.h"

namespace kestruneamp::face
{
void Console::pollMidi()
{
    if (engine.pollMidi (midiActions))
        refreshHistory();
}
} // namespace kestruneamp::face
