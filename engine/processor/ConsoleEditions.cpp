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

// A console edition's record: the tuner obeys its switch, the chain is the bass chain, and there
// is no default drawn cabinet.
constexpr Product consoleProduct (const char* name, bool blendAt20kHz, bool viewLitDefault,
                                  decltype (Product::createEditor) createEditor,
                                  decltype (Product::addParameters) addParameters,
                                  decltype (Product::createEngine) createEngine,
                                  decltype (Product::adjustDefaults) adjustDefaults)
{
    return {
        .name = name,
        .createEditor = createEditor,
        .addParameters = addParameters,
        .createEngine = createEngine,
        .adjustDefaults = adjustDefaults,
        .tunerSwitch = true,
        .chainKind = 1,
        .blendAt20kHz = blendAt20kHz,
        .tunerLowHz = 25.0,
        .viewLitDefault = viewLitDefault,
    };
}
} // namespace
} // namespace kestruneamp

namespace kestruneamp::quor
{
const Product& product()
{
    static const Product record = consoleProduct ("QuorvaleBass", true, false, createEditor, addParameters, createEngine, adjustDefaults);
    return record;
}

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

std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor)
{
    return channels::makeEngine (processor, lineup());
}
} // namespace kestruneamp::quor

namespace kestruneamp::fathomel
{
const Product& product()
{
    static const Product record = consoleProduct ("MarluneBass", false, true, createEditor, addParameters, createEngine, adjustDefaults);
    return record;
}

void adjustDefaults (const Product&, LayoutOptions& options)
{
    lineup().applyDefaults (options);
}

void addParameters (const Product&, params::Layout& layout)
{
    channels::addChannelParameter (layout, lineup());
    addConsoleBlockParameters (lineup(), layout);
}

std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor)
{
    return channels::makeEngine (processor, lineup());
}
} // namespace kestruneamp::fathomel

namespace kestruneamp::cindral
{
const Product& product()
{
    static const Product record = consoleProduct ("CindralBass", false, true, createEditor, addParameters, createEngine, adjustDefaults);
    return record;
}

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

std::unique_ptr<ProductEngine> createEngine (AmpProcessor& processor)
{
    return channels::makeEngine (processor, lineup());
}
} // namespace kestruneamp::cindral
