#pragma once

#include "ChoiceLists.h"
#include "ConsoleKeyTable.h"
#include "PaletteTable.h"
#include "SettingsKeyTable.h"

namespace kestruneamp::tables
{
// Every shared constant table of the program, in one object.
struct SharedTables
{
    ChoiceLists choices;
    SettingsKeyTable settingsKeys;
    ConsoleKeyTable consoleKeys;
    Palette palette;
};

// The one object, built on the first call by the language's guarded one-time initialisation, so
// the first call may come from any thread, and several at once. It is never changed afterwards
// and is read without locks from every thread; the audio thread reads only list sizes.
//
// The names in Choices.h, SettingsKeys.h, ConsoleKeys.h and Palette.h bind to it while the
// program or plug-in loads, so in practice it is built before any processor or editor exists.
const SharedTables& shared();
} // namespace kestruneamp::tables
