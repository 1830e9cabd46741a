#pragma once

#include "EngineFixture.h"
#include "face/Console.h"
#include "face/EditionFaces.h"
#include "face/PlainConsole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The console over edition D's processor with devices written for the test: a flat picture that
// counts its repaints and drops of its cache, the plain console's rows over the edition's
// constants, and the edition's look without art.
namespace kestrune::testing::console
{
class FlatPicture : public kestruneamp::face::Picture
{
public:
    void paintPicture (juce::Graphics& g, float) override { g.fillAll (juce::Colour (0xFF203040u)); }
};

inline kestruneamp::face::Places consolePlaces()
{
    return kestruneamp::face::plainPlaces (kestruneamp::cindral::facePlaces());
}

// Edition D's devices: each channel's device with two tone knobs ("Bass", "Treble") and the
// selector its channels name.
inline std::vector<TestDevice> twoKnobDevices()
{
    return channels::devicesFor (kestruneamp::cindral::lineup(),
                                 nlohmann::json::array ({ channels::knob ("Bass"), channels::knob ("Treble", 2000.0) }));
}

// Edition D's devices, each with a capture dial "Drive" (ten steps): the "SVT" voice captured at
// 0, 4 and 10, the "B15" voice at 0, 6 and 10.
inline std::vector<TestDevice> captureDialDevices()
{
    auto devices = channels::devicesFor (kestruneamp::cindral::lineup());
    const std::pair<const char*, std::vector<const char*>> voices[] { { "SVT", { "0", "4", "10" } }, { "B15", { "0", "6", "10" } } };
    for (auto& device : devices)
    {
        device.controls.push_back ({ { "name", "Drive" }, { "role", "gain" }, { "sweep", 10 }, { "values", { "0", "4", "6", "10" } } });
        device.files = nlohmann::json::array();
        for (const auto& [voice, positions] : voices)
            for (const char* at : positions)
                device.files.push_back ({ { "file", std::string (voice) + "-" + at + ".nam" },
                                          { "settings", { { "Gain", "0" }, { "Voice", voice }, { "Drive", at } } } });
    }
    return devices;
}

struct ConsoleRig
{
    explicit ConsoleRig (const kestruneamp::face::Places& places = consolePlaces(),
                         std::vector<TestDevice> devices = channels::devicesFor (kestruneamp::cindral::lineup()),
                         const kestruneamp::Product& product = cindralProduct())
        : processor (product, devices)
    {
        open (places);
    }

    void open (const kestruneamp::face::Places& places)
    {
        auto look = kestruneamp::cindral::faceLook();
        look.markSvg = mark;
        console = std::make_unique<kestruneamp::face::Console> (*processor, std::make_unique<FlatPicture>(), places, look);
    }

    kestruneamp::face::Console& operator*() { return *console; }
    kestruneamp::face::Console* operator->() { return console.get(); }

    // A wide white mark, twice as wide as high.
    const char* mark = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
                       R"(<rect x="0" y="0" width="200" height="100" fill="#ffffff"/></svg>)";
    ConsoleProcessor processor;
    std::unique_ptr<kestruneamp::face::Console> console;
};
} // namespace kestrune::testing::console
