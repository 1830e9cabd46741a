#include "MainLayout.h"

#include "ParameterDefaults.h"
#include "capture/DeviceLibrary.h"
#include "tables/Choices.h"
#include "tables/FactoryIrs.h"

namespace kestruneamp::params
{
namespace
{
constexpr const char* namedDefaultDevice = "Soldano X88-IR Crunch";

struct DeviceDefaults
{
    int deviceNumber = 0;
    DevicePositions positions;
};

// The default device number and the positions that go with it. For the bass chain the positions
// always describe the default device; for the other chains those of the named device.
DeviceDefaults deviceDefaults (const juce::String& productName, const LayoutOptions& options)
{
    DeviceDefaults result;
    const auto devices = device::DeviceLibrary::scan (productName, device::DeviceLibrary::unspecified, true);

    if (devices.isEmpty())
        return result;

    std::optional<int> preferred, named;
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& candidate = devices.getReference (i);

        if (! preferred && options.defaultDevice && candidate.id == *options.defaultDevice)
            preferred = i;

        if (! named && candidate.displayName() == namedDefaultDevice)
        {
            named = i;
            result.positions = positionDefault (candidate.rig.chain);
        }
    }

    result.deviceNumber = preferred ? *preferred : named.value_or (0);

    if (options.bassChain)
        result.positions = positionDefault (devices.getReference (result.deviceNumber).rig.chain);

    return result;
}

void addAmpBlock (Layout& layout, const DeviceDefaults& device, const LayoutOptions& options)
{
    const juce::String id ("preamp"), name ("Amp");
    const auto& slopes = choices::slopes;

    addChoice (layout, id + "_eq_mode", name + " EQ", choices::eqModes, 0);
    addBool (layout, id + "_smooth", name + " Smooth", false);

    for (int i = 1; i <= 2; ++i)
        addInt (layout, id + "_sel" + juce::String (i), name + " Select " + juce::String (i), 15,
                device.positions.selectors[static_cast<size_t> (i - 1)]);

    addInt (layout, "preamp_device", "Amp Device", 127, device.deviceNumber);

    for (int n = 1; n <= 6; ++n)
        addFloat (layout, "preamp_meas" + juce::String (n), name + " " + juce::String (n), 0.0f, 1.0f, 0.001f, 1.0f,
                  device.positions.positions[static_cast<size_t> (n - 1)]);

    addFloat (layout, "preamp_gain", "Gain", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
    addBool (layout, "preamp_boost", "Amp Boost", false);

    const auto eq = id + "_eq_";
    const auto eqName = name + " EQ ";
    addBool (layout, eq + "hpf_on", eqName + "HPF", false);
    addFloat (layout, eq + "hpf_hz", eqName + "HPF Freq", 0.0f, 1000.0f, 0.1f, skewForCentre (0, 1000, 80), 80.0f);
    addChoice (layout, eq + "hpf_slope", eqName + "HPF Slope", slopes, 1);
    addBool (layout, eq + "lpf_on", eqName + "LPF", false);
    addFloat (layout, eq + "lpf_hz", eqName + "LPF Freq", 1200.0f, 20000.0f, 0.1f, skewForCentre (1200, 20000, 8000), 10000.0f);
    addChoice (layout, eq + "lpf_slope", eqName + "LPF Slope", slopes, 1);
    addFloat (layout, eq + "lo_db", eqName + "Lo", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, eq + "lo_hz", eqName + "Lo Freq", 30.0f, 500.0f, 0.1f, skewForCentre (30, 500, 100), 100.0f);
    addFloat (layout, eq + "hi_db", eqName + "Hi", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, eq + "hi_hz", eqName + "Hi Freq", 1500.0f, 16000.0f, 0.1f, skewForCentre (1500, 16000, 6000), 8000.0f);

    addFloat (layout, eqBandDbId (0), eqName + "B1", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, eqBandHzId (0), eqName + "B1 Freq", 60.0f, 3000.0f, 0.1f, skewForCentre (60, 3000, 400), options.ampEqB1Hz);
    addFloat (layout, eqBandQId (0), eqName + "B1 Q", 0.3f, 6.0f, 0.01f, 0.5f, 1.0f);
    addFloat (layout, eqBandDbId (1), eqName + "B2", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, eqBandHzId (1), eqName + "B2 Freq", 300.0f, 12000.0f, 0.1f, skewForCentre (300, 12000, 2500), 2500.0f);
    addFloat (layout, eqBandQId (1), eqName + "B2 Q", 0.3f, 6.0f, 0.01f, 0.5f, 1.0f);
    addBool (layout, eq + "b3_on", eqName + "B3", false);
    addFloat (layout, eqBandDbId (2), eqName + "B3", -15.0f, 15.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, eqBandHzId (2), eqName + "B3 Freq", 100.0f, 12000.0f, 0.1f, skewForCentre (100, 12000, 3000), 3000.0f);
    addFloat (layout, eqBandQId (2), eqName + "B3 Q", 1.0f, 18.0f, 0.01f, 0.5f, 8.0f);
}

void addCabinet (Layout& layout)
{
    addBool (layout, "cab_on", "Cabinet", true);
    addBool (layout, "cab_hpf_on", "Cab HPF", false);
    addFloat (layout, "cab_hpf_hz", "Cab HPF Hz", 0.0f, 1000.0f, 1.0f, 0.5f, 80.0f);
    addChoice (layout, "cab_hpf_slope", "Cab HPF Slope", choices::slopes, 1);
    addBool (layout, "cab_lpf_on", "Cab LPF", false);
    addFloat (layout, "cab_lpf_hz", "Cab LPF Hz", 1200.0f, 20000.0f, 10.0f, 0.5f, 7000.0f);
    addChoice (layout, "cab_lpf_slope", "Cab LPF Slope", choices::slopes, 1);
    addBool (layout, "cab_trim_on", "Cab Trim", false);
    addFloat (layout, "cab_trim", "Cab Trim Length", 0.001f, 1.0f, 0.001f, 1.0f, 1.0f);
    addBool (layout, "cab_phase", "Cab Phase", false);
}

void addDelayAndReverb (Layout& layout, const LayoutOptions& options)
{
    addBool (layout, "delay_on", "Delay", options.delayOn);
    addBool (layout, "delay_sync", "Delay Sync", true);
    addBool (layout, "delay_host_tempo", "Delay Follows Host", true);
    addChoice (layout, "delay_div", "Delay Division", choices::delayDivisions, 5);
    addFloat (layout, "delay_bpm", "Delay BPM", 40.0f, 240.0f, 0.1f, 1.0f, 120.0f);
    addFloat (layout, "delay_time_ms", "Delay Time", 20.0f, 2000.0f, 1.0f, 0.5f, 350.0f);
    addFloat (layout, "delay_repeats", "Delay Repeats", 0.0f, 100.0f, 0.1f, 1.0f, 35.0f);
    addFloat (layout, "delay_dark", "Delay Dark", 0.0f, 100.0f, 0.1f, 1.0f, 45.0f);
    addFloat (layout, "delay_offset", "Delay Offset", -30.0f, 30.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, "delay_mix", "Delay Mix", 0.0f, 100.0f, 0.1f, 1.0f, options.delayMix);
    addChoice (layout, "delay_place", "Delay Place", choices::places, 0);

    addChoice (layout, "reverb_type", "Reverb", choices::reverbTypes, std::max (choices::reverbTypes.indexOf (options.reverbType), 0));
    addFloat (layout, "reverb_mix", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, options.reverbMix);
    addFloat (layout, "reverb_decay", "Reverb Decay", 0.5f, 2.0f, 0.01f, skewForCentre (0.5, 2, 1), 1.0f);
    addFloat (layout, "reverb_predelay", "Reverb Predelay", 0.0f, 100.0f, 1.0f, 1.0f, 0.0f);
    addFloat (layout, "reverb_hpf_hz", "Reverb HPF Hz", 40.0f, 500.0f, 0.1f, skewForCentre (40, 500, 120), 120.0f);
    addChoice (layout, "reverb_place", "Reverb Place", choices::places, 0);
}
} // namespace

Layout mainLayout (const juce::String& productName, const LayoutOptions& options)
{
    const auto device = deviceDefaults (productName, options);
    Layout layout;

    addBool (layout, "tuner_on", "Tuner", true);
    addBool (layout, "tuner_mute", "Tuner Mute", false);
    addBool (layout, "preamp_on", "Amp", true);
    addBool (layout, "reverb_on", "Reverb", options.reverbOn);
    addFloat (layout, "in_trim", "Input Trim", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addFloat (layout, "out_trim", "Output Trim", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f);
    addBool (layout, "limiter_on", "Limiter", true);
    addFloat (layout, "limiter_ceiling", "Limiter Ceiling", -3.0f, -0.1f, 0.1f, 1.0f, -0.3f);
    addFloat (layout, "out_boost", "Boost Level", -3.0f, 9.0f, 1.0f, 1.0f, options.outBoost);
    addBool (layout, "gate_on", "Gate", false);
    addFloat (layout, "gate_threshold", "Gate Threshold", -80.0f, -10.0f, 1.0f, 1.0f, -50.0f);
    addChoice (layout, "gate_pos", "Gate Mute At", choices::gatePositions, 1);
    addChoice (layout, "gate_decay", "Gate Decay", choices::gateDecays, 0);

    addAmpBlock (layout, device, options);
    addCabinet (layout);

    addChoice (layout, "stereo_mode", "Stereo Mode", choices::stereoModes, options.stereoMode);
    addBool (layout, "pack_level_comp", "Pack Level Comp", true);
    addChoice (layout, "cab_ir", "Cabinet IR", choices::cabIrTitles, choices::defaultFactoryIr);

    addDelayAndReverb (layout, options);
    return layout;
}
} // namespace kestruneamp::params
