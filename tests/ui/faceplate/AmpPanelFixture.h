#pragma once

#include "FaceplateTestProcessor.h"
#include "MessageLoop.h"
#include "TestDevices.h"
#include "capture/CapturedBlock.h"
#include "faceplate/CapturedBlockPanel.h"
#include "processor/AmpProcessor.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrune::testing
{
// A selector control of a generated device: its name and values.
inline nlohmann::json selectorControl (const char* name, std::vector<std::string> values)
{
    return { { "name", name }, { "role", "generic" }, { "values", values } };
}

// One plain device "A" (rig id "a").
inline std::vector<TestDevice> oneDevice()
{
    return { { .folder = "A", .rigId = "a" } };
}

// The AMP panel over a processor of the chain kind whose user "Devices" folder holds the devices
// given; `play` selects one by its rig id as a device switch of the user does.
struct AmpPanelFixture
{
    explicit AmpPanelFixture (const std::vector<TestDevice>& list, std::int32_t chainKind = 1)
        : product (chainProduct (chainKind)),
          devices (product.name, list),
          processor (std::make_unique<kestruneamp::AmpProcessor> (product))
    {
        provideFactoryFolder();
        processor->stopTimer();
        if (! list.empty())
            play (list.front().rigId.c_str());
        panel = std::make_unique<kestruneamp::CapturedBlockPanel> (
            *processor, processor->capturedBlock(), "Amp", "preamp", 0,
            processor->renderChain().published().spectrumTaps[kestruneamp::RenderChain::ampOutTap],
            processor->renderChain().published().spectrumTaps[kestruneamp::RenderChain::ampBeforeEqTap]);
        panel->setSize (1130, 260);
    }

    ~AmpPanelFixture() { panel.reset(); }

    int index (const char* rigId) const
    {
        const auto& list = processor->capturedBlock().devices();
        for (int i = 0; i < list.size(); ++i)
            if (list.getReference (i).id == rigId)
                return i;
        return -1;
    }

    void play (const char* rigId)
    {
        setPlain (*processor, "preamp_device", static_cast<float> (index (rigId)));
        processor->capturedBlock().select (index (rigId));
        if (panel != nullptr)
            panel->refreshDevice();
    }

    // Plays blocks of silence, each followed by a step of the processor's timer and the message
    // loop, until the capture that dominates the mix plays (the audio thread asks for it, a pool
    // job builds it); false when it does not within the time-out.
    bool playUntilLive()
    {
        if (! prepared)
            processor->prepareToPlay (48000.0, 256);
        prepared = true;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto& player = processor->capturedBlock().player();
        return runMessagesUntil (
            [&] {
                buffer.clear();
                processor->processBlock (buffer, midi);
                static_cast<juce::Timer&> (*processor).timerCallback();
                return player.liveStage (player.shownMix() > 0.5f ? 1 : 0).hasModel();
            },
            20000);
    }

    float value (const char* id) const
    {
        auto* p = processor->parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    const kestruneamp::Product& product;
    ScopedDevices devices;
    std::unique_ptr<kestruneamp::AmpProcessor> processor;
    std::unique_ptr<kestruneamp::CapturedBlockPanel> panel;
    bool prepared = false;
};
} // namespace kestrune::testing
