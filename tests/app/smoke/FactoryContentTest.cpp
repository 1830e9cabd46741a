#include "FactoryShare.h"
#include "capture/DeviceLibrary.h"
#include "editions/Products.h"
#include "platform/MakerFolders.h"
#include "processor/Lineup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kestruneamp;
using device::DeviceLibrary;

namespace
{
// The devices an edition's defaults and channels name: edition A's default by display name, a
// console edition's channel devices by id.
struct EditionDevices
{
    const Product& product;
    juce::StringArray names;
    juce::StringArray ids;
};

std::vector<EditionDevices> editionDevices()
{
    const auto lineupIds = [] (const channels::Lineup& lineup) {
        juce::StringArray ids;
        for (const auto& channel : lineup.channels)
            ids.addIfNotAlreadyThere (channel.device);
        return ids;
    };
    return { { ampProduct(), { "Soldano X88-IR Crunch" }, {} },
             { quor::product(), {}, lineupIds (quor::lineup()) },
             { fathomel::product(), {}, lineupIds (fathomel::lineup()) },
             { cindral::product(), {}, lineupIds (cindral::lineup()) } };
}

std::set<juce::String> asSet (const juce::StringArray& texts) { return { texts.begin(), texts.end() }; }
} // namespace

TEST (FactoryContent, eachProductsDeviceScanListsExactlyItsSetListAndTheDevicesItsEditionNames)
{
    const kestrune::testing::ScopedFactoryShare share;
    const auto factory = wendmark::platform::factoryFolder();
    ASSERT_TRUE (factory.isDirectory()) << factory.getFullPathName();

    for (const auto& edition : editionDevices())
    {
        const auto& name = edition.product.name;
        const auto sets = wendmark::platform::readSets (factory, name);
        EXPECT_FALSE (sets.isEmpty()) << name;

        juce::StringArray listed, names, ids;
        for (const auto& device : DeviceLibrary::scan (name, DeviceLibrary::unspecified, true))
        {
            EXPECT_TRUE (device.factory) << name << ": " << device.file.getFullPathName();
            EXPECT_FALSE (device.singleFile || device.zipped) << name << ": a factory device is a rig folder";
            listed.add (device.file.getFileName());
            names.add (device.displayName());
            ids.add (device.id);
        }
        EXPECT_EQ (listed.size(), sets.size()) << name;
        EXPECT_EQ (asSet (listed), asSet (sets)) << name;

        for (const auto& wanted : edition.names)
            EXPECT_TRUE (names.contains (wanted)) << name << " lists no device named " << wanted;
        for (const auto& wanted : edition.ids)
            EXPECT_TRUE (ids.contains (wanted)) << name << " lists no device of id " << wanted;
    }
}

TEST (FactoryContent, everyDeviceHasCapturesAtThreeGainPositionsPerVoiceEachWithItsFitErrorWithinBounds)
{
    const kestrune::testing::ScopedFactoryShare share;
    const auto devices = DeviceLibrary::scan (ampProduct().name, DeviceLibrary::unspecified, true);
    ASSERT_EQ (devices.size(), 6);

    for (const auto& device : devices)
    {
        SCOPED_TRACE (device.displayName());
        ASSERT_EQ (device.rig.chain.size(), 1u);
        const auto& captures = device.rig.chain.front().captures;

        const auto gain = std::find_if (captures.controls.begin(), captures.controls.end(),
                                        [] (const auto& control) { return control.role == wendmark::rigplayer::Control::gain; });
        ASSERT_NE (gain, captures.controls.end());
        EXPECT_EQ (gain->values.size(), 3u);

        // The SGT DI's voices are a selector the console edition sets by value.
        std::size_t voices = 1;
        for (const auto& control : captures.controls)
            if (&control != &*gain)
            {
                EXPECT_EQ (device.id, "sgt-di-19a4");
                EXPECT_EQ (control.name, "Voice");
                EXPECT_EQ (control.values, (std::vector<std::string> { "B15", "SVT" }));
                voices = control.values.size();
            }
        EXPECT_EQ (captures.files.size(), 3 * voices);

        for (const auto& file : captures.files)
        {
            EXPECT_TRUE (device.file.getChildFile (file.file).existsAsFile()) << file.file;
            ASSERT_TRUE (file.esr.has_value()) << file.file;
            EXPECT_LE (*file.esr, 0.05) << file.file;
        }
    }
}
