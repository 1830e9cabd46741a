#include "FaceplateView.h"

#include "BlockBinders.h"
#include "BlockMenus.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

#include <vector>

namespace kestruneamp
{
namespace
{
juce::RangedAudioParameter& param (AmpProcessor& processor, const char* id)
{
    auto* p = processor.parameter (id);
    jassert (p != nullptr); // every edition's layout holds the faceplate's parameters
    return *p;
}

// Sizes are taken from what is left, so a small faceplate shrinks the last blocks to nothing.
int take (int& left, int n)
{
    const auto t = std::max (std::min (n, left), 0);
    left -= t;
    return t;
}
} // namespace

FaceplateView::FaceplateView (AmpProcessor& p)
    : processor (p),
      amp (p, p.capturedBlock(), "Amp", "preamp", 0, p.renderChain().published().spectrumTaps[RenderChain::ampOutTap],
           p.renderChain().published().spectrumTaps[RenderChain::ampBeforeEqTap]),
      delay (p),
      reverb (p),
      cabinet (p),
      gate (
          "GATE", param (p, "gate_threshold"), param (p, "gate_on"), -80.0f, -30.0f, true,
          [&p] { return bass::gateMeter (p.renderChain().published().meters); },
          p.renderChain().published().meters.gateCutLamp),
      limit (
          "LIMIT", param (p, "limiter_ceiling"), param (p, "limiter_on"), -3.0f, -0.1f, false,
          [&p] { return bass::limitMeter (p.renderChain().published().meters); },
          p.renderChain().published().meters.limiterLamp)
{
    const auto& product = processor.getProduct();
    const bool bassChain = product.chainKind == 1;
    // The block menus of widgets that no faceplate holds are these menus too.
    bass::setBlockMenuBuilder (bass::menuFor);

    for (juce::Component* block : { static_cast<juce::Component*> (&amp), static_cast<juce::Component*> (&delay),
                                    static_cast<juce::Component*> (&reverb), static_cast<juce::Component*> (&cabinet) })
        addAndMakeVisible (block);
    // Their menus carry the "ON" item instead.
    for (BlockFrame* block : { static_cast<BlockFrame*> (&amp), static_cast<BlockFrame*> (&delay),
                               static_cast<BlockFrame*> (&reverb), static_cast<BlockFrame*> (&cabinet) })
        block->setPowerSwitchShown (false);

    if (bassChain || product.guitarCompressor)
    {
        compressor = std::make_unique<CompBlock> (processor);
        compressor->setPowerSwitchShown (false);
        addAndMakeVisible (*compressor);
    }
    if (! bassChain && product.guitarDrive)
    {
        drive = std::make_unique<DriveBlock> (processor);
        drive->setPowerSwitchShown (false);
        addAndMakeVisible (*drive);
    }
    if (bassChain)
    {
        auto& running = processor.renderChain().published().octaveRunning;
        octave = std::make_unique<GuardBlock> (
            "OCTAVE", param (processor, "octave"), param (processor, "octave_on"), 0.0f, 1.0f, false,
            [&running] { return running.load (std::memory_order_relaxed) ? 1.0f : 0.0f; }, octaveLamp);
        octave->setPowerSwitchShown (false);
        octave->hideLamp();
        for (int i = 0; i <= 10; ++i)
            octave->ticks.push_back ({ static_cast<float> (i) / 10.0f, i % 5 == 0 });
        octave->markLabelsShown = false;
        bass::asBassAmount (octave->rail, "MIX");
        octave->rail.setTooltip ("MIX: WET/DRY");
        octave->rail.onGesture = bass::editGestureHook (processor);
        octave->onMenu = bass::blockMenuAtPoint (processor.parameters(), *octave, "OCTAVE");
        octave->setExtraView (std::make_unique<OctaveScope> (processor));
        octave->addSideRail (param (processor, "octave_tone_hz"), 50.0f, 500.0f);
        auto& tone = *octave->sideRail;
        tone.faderStyle = true;
        tone.caption = "TONE";
        tone.faderColour = theme::violet;
        tone.valueStrip = true;
        tone.preferredWidth = 46;
        tone.repaint();
        tone.valueText = [] (float v) { return juce::String (juce::roundToInt (v)) + " Hz"; };
        tone.typingScale = 1.0f;
        tone.decimals = 0;
        tone.logarithmic = true;
        tone.setTooltip ("TONE");
        tone.onGesture = bass::editGestureHook (processor);
        octave->dimWhenIdle (*octave->extraView, param (processor, "octave"));
        addAndMakeVisible (*octave);

        envelope = std::make_unique<FilterBlock> (processor);
        envelope->setPowerSwitchShown (false);
        addAndMakeVisible (*envelope);
        chorus = std::make_unique<ChorusBlock> (processor);
        chorus->setPowerSwitchShown (false);
        addAndMakeVisible (*chorus);
    }

    for (auto* guard : { &gate, &limit })
    {
        guard->setPowerSwitchShown (false);
        addAndMakeVisible (*guard);
    }
    for (int v = -80; v <= -30; v += 5)
        gate.ticks.push_back ({ static_cast<float> (v), v % 10 == 0 });
    gate.setNumberDecimals (0);
    for (int i = 0; i < 6; ++i)
        limit.ticks.push_back ({ -3.0f + 0.5f * static_cast<float> (i), true });
    limit.setNumberDecimals (1);
    limit.railOnLeft = false;

    const auto menuOf = [this] (const juce::String& label) { return [this, label] { openMenu (label); }; };
    if (bassChain)
    {
        bassLayout = true;
        gate.rail.setTooltip ("GATE: threshold");
        limit.rail.setTooltip ("LIMIT: ceiling");
        if (compressor != nullptr)
            compressor->onMenu = menuOf ("COMP");
        octave->BlockFrame::onMenu = menuOf ("OCTAVE");
        envelope->onMenu = menuOf ("ENVELOPE");
        amp.onMenu = menuOf ("AMP");
        chorus->onMenu = menuOf ("CHORUS");
        delay.onMenu = menuOf ("DELAY");
        reverb.onMenu = menuOf ("REVERB");
        cabinet.onMenu = menuOf ("CAB IR");
        cabinet.pictureMenuIsBlockMenu();
    }
    else
    {
        if (compressor != nullptr)
            compressor->onMenu = menuOf ("COMP");
        delay.onMenu = menuOf ("DELAY");
        reverb.onMenu = menuOf ("REVERB");
        for (BlockFrame* block : { static_cast<BlockFrame*> (&delay), static_cast<BlockFrame*> (&reverb) })
            if (! block->rightClicksRegistered)
            {
                block->addMouseListener (&block->rightClicks, true);
                block->rightClicksRegistered = true;
            }
    }
}

FaceplateView::~FaceplateView()
{
    drive.reset();
    compressor.reset();
    chorus.reset();
    envelope.reset();
    octave.reset();
}

bool FaceplateView::isOn (const char* id) const
{
    // A present or place parameter the map does not hold counts as present, and as before the cabinet.
    const auto* p = processor.parameter (id);
    return p == nullptr ? juce::String (id).endsWith ("_present") : p->getValue() > 0.5f;
}

void FaceplateView::resized()
{
    const auto w = std::max (getWidth(), 0);
    const auto h = std::max (getHeight() - 4, 0);
    if (bassLayout)
        layoutBass (w, h);
    else
        layoutGuitar (w, h);
}

void FaceplateView::layoutBass (int w, int h)
{
    auto left = h;
    const auto row1 = take (left, 180);
    const auto gap1 = take (left, 12);
    const auto row2 = take (left, 200);
    const auto gap2 = take (left, 12);
    const auto row3 = take (left, 180);
    const auto y1 = 2, y2 = y1 + row1 + gap1, y3 = y2 + row2 + gap2;

    const bool showOctave = octave != nullptr && isOn ("octave_present");
    const bool showEnvelope = envelope != nullptr && isOn ("filter_present");
    const bool showChorus = chorus != nullptr && isOn ("chorus_present");
    const bool delayShown = isOn ("delay_present");
    const bool reverbShown = isOn ("reverb_present");

    // Row 1: GATE, COMP, then OCTAVE and ENVELOPE sharing what COMP leaves.
    auto u = w;
    gate.setBounds (0, y1, take (u, 80), row1);
    take (u, 14);
    auto x = w - u;
    if (compressor != nullptr)
    {
        int cw = u;
        if (showOctave && showEnvelope)
            cw = std::min (u, 320 + (std::max (u, 836) - 836) / 3);
        else if (showOctave || showEnvelope)
            cw = std::min (u, 320 + (std::max (u, 578) - 578) / 3);
        compressor->setBounds (x, y1, take (u, cw), row1);
        take (u, 14);
        x = w - u;
    }
    if (showOctave && showEnvelope)
    {
        octave->setBounds (x, y1, take (u, std::min (u, (u - 14) / 2)), row1);
        take (u, 14);
        x = w - u;
        envelope->setBounds (x, y1, take (u, u), row1);
    }
    else if (showOctave)
        octave->setBounds (x, y1, take (u, u), row1);
    else if (showEnvelope)
        envelope->setBounds (x, y1, take (u, u), row1);
    if (octave != nullptr)
        octave->setVisible (showOctave);
    if (envelope != nullptr)
        envelope->setVisible (showEnvelope);
    if (compressor != nullptr)
        compressor->setVisible (true);
    gate.setVisible (true);

    // Row 2: AMP across.
    amp.setVisible (showAmp);
    if (showAmp)
        amp.setBounds (0, y2, w, row2);

    // Row 3 in chain order: CHORUS, DELAY and REVERB before the cabinet, CAB IR, those after, LIMIT.
    const auto lw = std::min (w, 80);
    limit.setBounds (w - lw, y3, lw, row3);
    limit.setVisible (true);
    u = w - lw;
    take (u, 14);
    auto right = u; // the right end of what is left
    const bool delayAfter = isOn ("delay_place");
    const bool reverbAfter = isOn ("reverb_place");
    const auto fromRight = [&] (juce::Component& block) {
        const auto bw = take (u, 256);
        block.setBounds (right - bw, y3, bw, row3);
        right -= bw;
        right -= take (u, 14);
    };
    if (reverbShown && reverbAfter)
        fromRight (reverb);
    if (delayShown && delayAfter)
        fromRight (delay);
    x = 0;
    const auto fromLeft = [&] (juce::Component& block) {
        const auto bw = take (u, 256);
        block.setBounds (x, y3, bw, row3);
        x += bw + take (u, 14);
    };
    if (showChorus)
        fromLeft (*chorus);
    if (delayShown && ! delayAfter)
        fromLeft (delay);
    if (reverbShown && ! reverbAfter)
        fromLeft (reverb);
    cabinet.setBounds (x, y3, std::max (u, 0), row3);
    cabinet.setVisible (showCab);
    if (chorus != nullptr)
        chorus->setVisible (showChorus);
    delay.setVisible (delayShown);
    reverb.setVisible (reverbShown);
}

void FaceplateView::layoutGuitar (int w, int h)
{
    const bool wantAmpRow = showAmp;
    const bool wantBottom = showDelay || showReverb || showCab;
    int ampY = 2, ampH = 0, bottomY = 2, bottomH = 0;
    auto left = h;
    if (wantAmpRow && wantBottom)
    {
        ampH = take (left, 200);
        bottomY = 2 + ampH + take (left, 12);
        bottomH = take (left, 200);
    }
    else if (wantAmpRow)
        ampH = h;
    else if (wantBottom)
        bottomH = h;
    const bool ampRow = wantAmpRow && w > 0 && ampH > 0;
    const bool bottomRow = wantBottom && w > 0 && bottomH > 0;

    const auto& product = processor.getProduct();
    const bool bassChain = product.chainKind == 1;
    gate.setVisible (ampRow);
    limit.setVisible (bottomRow);
    const bool compShown = compressor != nullptr && ampRow && (bassChain || product.guitarCompressor)
                           && isOn ("comp_present");
    const bool driveShown = drive != nullptr && ampRow && ! bassChain && product.guitarDrive && isOn ("drive_present");
    if (compressor != nullptr)
        compressor->setVisible (compShown);
    if (drive != nullptr)
        drive->setVisible (driveShown);
    if (octave != nullptr)
        octave->setVisible (ampRow);
    if (envelope != nullptr)
        envelope->setVisible (ampRow);
    if (chorus != nullptr)
        chorus->setVisible (bottomRow);
    amp.setVisible (showAmp);

    if (ampRow)
    {
        auto u = w;
        const auto place = [&] (juce::Component& block, int n) {
            const auto x = w - u;
            block.setBounds (x, ampY, take (u, n), ampH);
            take (u, 14);
        };
        place (gate, 80);
        if (compShown)
            place (*compressor, 320);
        if (driveShown)
            place (*drive, 250);
        if (octave != nullptr)
            place (*octave, 170);
        if (envelope != nullptr)
            place (*envelope, 170);
        if (showAmp)
            amp.setBounds (w - u, ampY, u, ampH);
    }

    if (bottomRow)
    {
        const auto lw = std::min (w, 80);
        limit.setBounds (w - lw, bottomY, lw, bottomH);
        auto r = w - lw;
        take (r, 14);
        auto x = 0;
        if (chorus != nullptr)
        {
            const auto cw = take (r, 256);
            chorus->setBounds (0, bottomY, cw, bottomH);
            x = cw + take (r, 14);
        }

        struct Entry
        {
            juce::Component* block;
            bool shown;
        };
        std::vector<Entry> entries;
        entries.reserve (5);
        const bool delayAfter = isOn ("delay_place");
        const bool reverbAfter = isOn ("reverb_place");
        if (! delayAfter)
            entries.push_back ({ &delay, showDelay });
        if (! reverbAfter)
            entries.push_back ({ &reverb, showReverb });
        entries.push_back ({ &cabinet, showCab });
        if (delayAfter)
            entries.push_back ({ &delay, showDelay });
        if (reverbAfter)
            entries.push_back ({ &reverb, showReverb });

        int n = 0;
        for (const auto& e : entries)
            n += e.shown ? 1 : 0;
        for (const auto& e : entries)
        {
            e.block->setVisible (e.shown);
            if (! e.shown)
                continue;
            const auto bw = take (r, (r - 14 * n + 14) / n);
            e.block->setBounds (x, bottomY, bw, bottomH);
            x += bw;
            if (n >= 2)
                x += take (r, 14);
            --n;
        }
    }
    else
    {
        delay.setVisible (false);
        reverb.setVisible (false);
        cabinet.setVisible (false);
    }
}

void FaceplateView::openMenu (const juce::String& label)
{
    juce::Component* block = nullptr;
    if (label == "COMP")
        block = compressor.get();
    else if (label == "OCTAVE")
        block = octave.get();
    else if (label == "ENVELOPE")
        block = envelope.get();
    else if (label == "CHORUS")
        block = chorus.get();
    else if (label == "DELAY")
        block = &delay;
    else if (label == "REVERB")
        block = &reverb;
    else if (label == "AMP")
        block = &amp;
    else if (label == "CAB IR")
        block = &cabinet;

    if (block == nullptr || ! block->isShowing())
        return;
    auto menu = bass::menuFor (processor.parameters(), label);
    if (menu.menu.getNumItems() > 0)
        bass::show (std::move (menu), block);
}
} // namespace kestruneamp
