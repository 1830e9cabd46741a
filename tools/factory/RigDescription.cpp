#include "RigDescription.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace kestruneamp::factory
{
namespace
{
// The device library's tone words (clean first in the menu, then the more distorted).
const char* toneWord (Circuit circuit)
{
    switch (circuit)
    {
        case Circuit::clean:
            return "clean";
        case Circuit::driven:
            return "crunch";
        case Circuit::fuzz:
            return "hi-gain";
    }
    return "clean";
}

void appendOnce (std::vector<std::string>& list, const std::string& value)
{
    if (std::find (list.begin(), list.end(), value) == list.end())
        list.push_back (value);
}
} // namespace

std::string rigDescription (const FactoryDevice& device, const std::vector<RigCapture>& captures)
{
    if (captures.empty() || captures.front().voice == nullptr)
        throw std::invalid_argument ("a factory device needs at least one capture: " + device.id);

    const auto& first = *captures.front().voice;
    std::vector<int> positions;
    std::vector<std::string> voices;
    for (const auto& capture : captures)
    {
        if (std::find (positions.begin(), positions.end(), capture.gainPosition) == positions.end())
            positions.push_back (capture.gainPosition);
        if (! capture.voice->voice.empty())
            appendOnce (voices, capture.voice->voice);
    }
    std::sort (positions.begin(), positions.end());

    nlohmann::json gainValues = nlohmann::json::array();
    for (const int position : positions)
        gainValues.push_back (std::to_string (position));

    nlohmann::json controls = nlohmann::json::array();
    controls.push_back ({ { "name", gainControl }, { "role", "gain" }, { "values", gainValues }, { "sweep", gainSweep } });
    if (! voices.empty())
        controls.push_back ({ { "name", voiceControl }, { "role", "channel" }, { "values", voices }, { "labels", voices } });

    nlohmann::json files = nlohmann::json::array();
    for (const auto& capture : captures)
    {
        nlohmann::json settings { { gainControl, std::to_string (capture.gainPosition) } };
        if (! voices.empty())
            settings[voiceControl] = capture.voice->voice;
        files.push_back ({ { "file", capture.file }, { "settings", settings }, { "esr", capture.esr } });
    }

    const nlohmann::json unit { { "kind", "nam" },
                                { "slot", device.slot },
                                { "gear", { { "model", first.name }, { "type", device.slot } } },
                                { "tone_type", toneWord (first.circuit) },
                                { "controls", controls },
                                { "files", files } };

    const nlohmann::json rig { { "format", "kestrunerig" },
                               { "schema", 1 },
                               { "rig_id", device.id },
                               { "family_id", device.family },
                               { "name", first.name },
                               { "modeled_by", "Vashtrel" },
                               { "chain", nlohmann::json::array ({ unit }) } };
    return rig.dump (2) + "\n";
}
} // namespace kestruneamp::factory
