#pragma once

#include "CabinetBlock.h"
#include "CapturedBlockPanel.h"
#include "ChorusBlock.h"
#include "CompBlock.h"
#include "DelayBlock.h"
#include "DriveBlock.h"
#include "FilterBlock.h"
#include "GuardBlock.h"
#include "OctaveScope.h"
#include "ReverbBlock.h"
#include "kit/BlockMenu.h"

#include <atomic>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;

// The faceplate of edition A: builds every effect block of the chain once, owns them, places them
// in rows that follow the chain's order and opens a block's menu by its chain label. Which
// optional blocks exist follows the product's chain kind and guitar flags. Message thread only.
class FaceplateView : public juce::Component, public bass::MenuOpener
{
public:
    explicit FaceplateView (AmpProcessor& processor);
    ~FaceplateView() override;

    void resized() override;
    // Opens the menu of the block with the chain label; nothing for GATE, LIMIT, an unbuilt block
    // or one that is not showing.
    void openMenu (const juce::String& label) override;

    CapturedBlockPanel& ampPanel() noexcept { return amp; }
    CabinetBlock& cabinetBlock() noexcept { return cabinet; }
    GuardBlock& gateBlock() noexcept { return gate; }
    GuardBlock& limitBlock() noexcept { return limit; }
    GuardBlock* octaveBlock() noexcept { return octave.get(); }
    CompBlock* compBlock() noexcept { return compressor.get(); }
    FilterBlock* envelopeBlock() noexcept { return envelope.get(); }
    ChorusBlock* chorusBlock() noexcept { return chorus.get(); }
    DriveBlock* driveBlock() noexcept { return drive.get(); }
    DelayBlock& delayBlock() noexcept { return delay; }
    ReverbBlock& reverbBlock() noexcept { return reverb; }

    // The lamp flag of the OCTAVE block, whose lamp is hidden; nothing sets it. Any thread (atomic).
    std::atomic<bool> octaveLamp { false };

    // The layout flags the editor's size rules read.
    bool showAmp = true;
    bool showDelay = true;
    bool showReverb = true;
    bool showCab = true;
    bool fullHeight = true;
    bool bassLayout = false;

private:
    bool isOn (const char* id) const;
    void layoutBass (int w, int h);
    void layoutGuitar (int w, int h);

    AmpProcessor& processor;
    CapturedBlockPanel amp;
    DelayBlock delay;
    ReverbBlock reverb;
    CabinetBlock cabinet;
    GuardBlock gate;
    GuardBlock limit;
    std::unique_ptr<GuardBlock> octave;
    std::unique_ptr<FilterBlock> envelope;
    std::unique_ptr<ChorusBlock> chorus;
    std::unique_ptr<CompBlock> compressor;
    std::unique_ptr<DriveBlock> drive;
};
} // namespace kestruneamp
