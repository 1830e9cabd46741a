#pragma once

#include "capture/RigRecords.h"

#include <string>
#include <vector>

// Rig units for the rig player's tests, written as records.
namespace capture::testing
{
using wendmark::rigplayer::CaptureFile;
using wendmark::rigplayer::Control;
using wendmark::rigplayer::RigUnit;
using wendmark::rigplayer::TextMap;

inline CaptureFile captureAt (std::string file, TextMap settings, double inputDb = 0.0)
{
    CaptureFile capture;
    capture.file = std::move (file);
    capture.settings = std::move (settings);
    capture.input_db = inputDb;
    return capture;
}

inline Control controlOf (std::string name, int role, std::vector<std::string> values, int sweep = 0)
{
    Control control;
    control.name = std::move (name);
    control.role = role;
    control.values = std::move (values);
    control.sweep = sweep;
    return control;
}

inline RigUnit namUnit (std::vector<Control> controls, std::vector<CaptureFile> files, std::string rigId = "rig-1")
{
    RigUnit unit;
    unit.kind = RigUnit::nam;
    unit.captures.controls = std::move (controls);
    unit.captures.files = std::move (files);
    unit.captures.rig_id = std::move (rigId);
    return unit;
}

// A gain dial of sweep 10 with one capture ("g<position>.nam") at each position.
inline RigUnit dialUnit (const std::vector<int>& positions, int sweep = 10)
{
    std::vector<std::string> values;
    std::vector<CaptureFile> files;
    for (const int p : positions)
    {
        values.push_back (std::to_string (p));
        std::string file = "g";
        file += std::to_string (p);
        file += ".nam";
        files.push_back (captureAt (file, { { "gain", std::to_string (p) } }));
    }
    return namUnit ({ controlOf ("gain", Control::gain, values, sweep) }, files);
}
} // namespace capture::testing
