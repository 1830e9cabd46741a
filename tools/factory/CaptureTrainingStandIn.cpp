// Stands in for the capture trainer until it fits real captures: each capture is a linear model
// of one weight, so the factory folder can be laid down, installed and played end to end.
#include "CaptureTraining.h"

namespace kestruneamp::factory
{
FittedCapture fitCapture (const DeviceSpec& device, int gainPosition)
{
    const int weight = 3 + gainPosition + static_cast<int> (device.circuit);
    return { "{\"architecture\":\"Linear\",\"config\":{\"bias\":false,\"receptive_field\":1},\"sample_rate\":48000.0,"
             "\"version\":\"0.5.4\",\"weights\":[0."
                 + std::to_string (weight) + "]}",
             0.0, 0 };
}

std::string captureFileName (const DeviceSpec& device, int gainPosition)
{
    auto name = device.id;
    if (! device.voice.empty())
    {
        name += "-";
        for (const char c : device.voice)
            name += static_cast<char> (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name + "-gain-" + std::to_string (gainPosition) + ".nam";
}
} // namespace kestruneamp::factory
