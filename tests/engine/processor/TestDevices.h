#pragma once

#include "RigPackWriter.h"
#include "capture/DeviceLibrary.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::testing
{
// A device of a test: a rig folder in the product's user "Devices" folder whose one neural unit
// has a first tone section numbered in ten steps, set to setting by default, or the tone sections
// given, and the controls given after its gain control.
struct TestDevice
{
    std::string folder; // the device's name: the folder's name up to its first "."
    std::string rigId;
    std::string setting = "0";
    std::string alias;                                 // the rig's name
    bool measuredTone = false;                         // a second section of named positions with measured curves
    nlohmann::json tone;                               // when set, the unit's tone sections in place of the ones above
    nlohmann::json controls = nlohmann::json::array(); // further controls after the gain control
    std::string family;                                // devices of one family share a menu item
    std::string picture;                               // the rig's picture file name
    std::string model;                                 // the plate's model
    nlohmann::json files;                              // when set, the unit's capture files (name and settings) in place of the template's
    nlohmann::json gainValues;                         // when set, the gain control's values in place of the template's
    std::string networks;                              // captures of these networks in turns (see capturesOf); tiny Linear ones when empty
};

// Writes devices into a product's user "Devices" folder and removes them again at the end.
class ScopedDevices
{
public:
    ScopedDevices (const juce::String& productName, const std::vector<TestDevice>& devices)
        : folder (kestruneamp::device::DeviceLibrary::userFolder (productName).getFullPathName().toStdString())
    {
        for (const auto& device : devices)
            add (device);
    }

    ~ScopedDevices()
    {
        for (const auto& written : folders)
            std::filesystem::remove_all (written);
    }

    void add (const TestDevice& device)
    {
        auto rig = rigTemplate ({ .rigId = device.rigId, .name = device.alias, .family = device.family, .model = device.model });
        auto& unit = rig["chain"][0];
        unit["tone"] = nlohmann::json::array();
        unit["tone"].push_back ({ { "name", "Bass" }, { "sweep", 10 }, { "reference", "5" }, { "default", device.setting }, { "sections", { { { "type", "bell" }, { "hz", 100 }, { "q", 0.7 }, { "range_db", { -12, 12 } } } } } });
        if (device.measuredTone)
            unit["tone"].push_back ({ { "name", "Shape" }, { "reference", "Flat" }, { "grid", { { "points", 2 } } }, { "positions", { { { "value", "Flat" }, { "db", { 0, 0 } } }, { { "value", "Scooped" }, { "db", { -3, -3 } } } } } });

        if (! device.picture.empty())
            rig["picture"] = device.picture;
        if (! device.tone.is_null())
            unit["tone"] = device.tone;
        for (const auto& control : device.controls)
            unit["controls"].push_back (control);
        if (! device.files.is_null())
            unit["files"] = device.files;
        if (! device.gainValues.is_null())
            unit["controls"][0]["values"] = device.gainValues;

        folders.push_back (writeRigFolder (folder, device.folder, rig.dump (2), capturesOf (rig, device.networks)));
    }

    void remove (const std::string& name)
    {
        std::filesystem::remove_all (folder / name);
    }

private:
    std::filesystem::path folder;
    std::vector<std::filesystem::path> folders;
};
} // namespace kestrune::testing
