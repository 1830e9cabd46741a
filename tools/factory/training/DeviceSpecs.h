#pragma once

#include <array>
#include <string>
#include <vector>

namespace kestruneamp::factory
{
// How strongly a reference circuit distorts: clean stays below 1 % THD on a 55 Hz sine at
// -12 dBFS, fuzz goes above 10 %, driven lies between.
enum class Circuit
{
    clean,
    driven,
    fuzz
};

enum class Architecture
{
    lstm,
    wavenet
};

// One voice of a factory device: the rig it belongs to, the circuit its captures follow, the model
// that is fitted to it and the gain positions it is captured at.
struct DeviceSpec
{
    std::string id;    // the rig's id, used verbatim ("revolt-bass-clean-0fba")
    std::string name;  // the rig's display name ("Soldano X88-IR Crunch")
    std::string voice; // the value of the selector control voiceControl; empty when the device has none
    Circuit circuit = Circuit::clean;
    Architecture architecture = Architecture::lstm;
    std::array<int, 3> gainPositions {}; // position numbers of the gain control, rising
};

// The gain control every factory device has: values "0" to "10", role "gain".
inline constexpr const char* gainControl = "Gain";
inline constexpr int gainSweep = 10;

// The selector of a device with several voices (the SGT DI's "B15" and "SVT").
inline constexpr const char* voiceControl = "Voice";

// Every factory capture is made and played at this rate.
inline constexpr double captureRate = 48000.0;

// The factory devices' voices, one entry per circuit: the Crunch device, sansamp, revolt clean,
// dirt and drive, and the SGT DI's two voices (same id, voice "B15" and "SVT").
const std::vector<DeviceSpec>& deviceSpecs();
} // namespace kestruneamp::factory
