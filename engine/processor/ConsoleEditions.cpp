// Editions B, C and D: the console editions, each over its channel lineup.
#include "BlockLayout.h"
#include "Editions.h"
#include "Lineup.h"

namespace kestruneamp
{
namespace
{
void addConsoleBlockParameters (const channels::Lineup& lineup, params::Layout& layout)
{
    LayoutOptions options;
    lineup.applyDefaults (options);
    params::addBlockParameters (layout, options);
}

// A console edition's record as the engine owns it: the tuner obeys its switch, the chain is the bass chain, and there
// is no default drawn cabinet.
constexpr Product consoleProduct (const char* name, bool blendAt20kHz, bool viewLitDefault,
                                  decltype (Product::addParameters) addParameters,
                                  decltype (Product::adjustDefaults) adjustDefaults)
{
    return {
        .name = name,
        .addParameters = addParameters,
        .adjustDefaults = adjustDefaults,
        .tunerSwitch = true,
        .chainKind = 1,
        .blendAt20kHz = blendAt20kHz,
        .tunerLowHz = 25.0,
        .viewLitDefault = viewLitDefault,
    };
}
} // namespace

const Product& editions::quorvaleBass()
{
    static const Product record = consoleProduct ("QuorvaleBass", true, false, quor::addParameters, quor::adjustDefaults);
    return record;
}

const Product& editions::marluneBass()
{
    static const Product record = consoleProduct ("MarluneBass", false, true, fathomel::addParameters, fathomel::adjustDefaults);
    return record;
}

const Product& editions::cindralBass()
{
    static const Product record = consoleProduct ("CindralBass", false, true, cindral::addParameters, cindral::adjustDefaults);
    return record;
}
} // namespace kestruneamp

namespace kestruneamp::quor
{
void adjustDefaults (const Product&, LayoutOptions& options)
{
    lineup().applyDefaults (options);
}

void addParameters (const Product&, params::Layout& layout)
{
    channels::addChannelParameter (layout, lineup());
    params::addFloat (layout, "quor_presence", "Presence", 0.0f, 1.0f, 0.001f, 1.0f, 0.2f);
    addConsoleBlockParameters (lineup(), layout);
}
} // namespace kestruneamp::quor

namespace kestruneamp::fathomel
{
void adjustDefaults (const Product&, LayoutOptions& options)
{
    lineup().applyDefaults (options);
}

void addParameters (const Product&, params::Layout& layout)
{
    channels::addChannelParameter (layout, lineup());
    addConsoleBlockParameters (lineup(), layout);
}
} // namespace kestruneamp::fathomel

namespace kestruneamp::cindral
{
void adjustDefaults (const Product&, LayoutOptions& options)
{
    lineup().applyDefaults (options);
    options.ampEqB1Hz = 1000.0f;
}

void addParameters (const Product&, params::Layout& layout)
{
    channels::addChannelParameter (layout, lineup());
    addConsoleBlockParameters (lineup(), layout);
}
} // namespace kestruneamp::cindral
