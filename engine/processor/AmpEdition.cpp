// Edition A: the faceplate edition "KestruneBass".
#include "BlockLayout.h"
#include "Editions.h"
#include "cabir/Cabinets.h"
#include "capture/DeviceLibrary.h"

#include <algorithm>

namespace kestruneamp
{
namespace
{
// Whether the product's first device plays its tone through measured curves: a section of its
// first neural unit without numbered steps that has a measured position. Such devices start with
// the bass low-pass on.
bool firstDeviceHasMeasuredTone (const Product& product)
{
    using wendmark::rigplayer::RigUnit;

    const auto devices = device::DeviceLibrary::scan (juce::String::fromUTF8 (product.name), device::DeviceLibrary::unspecified, true);
    if (devices.isEmpty())
        return false;

    const auto& chain = devices.getReference (0).rig.chain;
    const auto unit = std::find_if (chain.begin(), chain.end(), [] (const RigUnit& u) { return u.kind == RigUnit::nam; });
    if (unit == chain.end())
        return false;

    return std::any_of (unit->tone.begin(), unit->tone.end(), [] (const auto& section) {
        return section.sweep <= 0
               && std::any_of (section.positions.begin(), section.positions.end(), [] (const auto& p) { return ! p.db.empty(); });
    });
}
} // namespace

const Product& editions::kestruneBass()
{
    static const Product product {
        .name = "KestruneBass",
        .addParameters = addAmpParameters,
        .adjustDefaults = adjustAmpDefaults,
        .tunerSwitch = false,
        .chainKind = 1,
        .blendAt20kHz = false,
        .tunerLowHz = 25.0,
        .viewLitDefault = false,
        .defaultCabinet = defaultAmpCabinet,
    };
    return product;
}

void adjustAmpDefaults (const Product&, LayoutOptions& options)
{
    options.ampEqB1Hz = 1000.0f;
}

void addAmpParameters (const Product& product, params::Layout& layout)
{
    LayoutOptions options;
    options.compMix = 0.75f;
    options.bassLpfOn = firstDeviceHasMeasuredTone (product);
    params::addBlockParameters (layout, options);
}

// Edition A's default drawn cabinet: the description text of the cabinet catalog's first featured
// bass cabinet; empty while the catalog has no featured cabinets.
juce::String defaultAmpCabinet()
{
    const auto& cabinets = device::Cabinets::featured (1);
    return cabinets.empty() ? juce::String() : cabir::State::toTomlText (cabinets.front().state);
}
} // namespace kestruneamp
