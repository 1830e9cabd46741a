#include "Console.h"

#include "channels/Engine.h"
#include "channels/LineupNode.h"
#include "chrome/LoadBreakdown.h"
#include "platform/MemoryFootprint.h"
#include "chrome/AboutConfig.h"
#include "chrome/ProductPage.h"
#include "chrome/UiServices.h"
#include "kit/FaceplateTypeface.h"
#include "kit/StandaloneLink.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"

namespace kestruneamp::face
{
namespace
{
constexpr juce::uint32 accent = 0xFFFF8A3Du;
constexpr juce::uint32 darkAccent = 0xFFC46A2Eu; // the accent with each channel times 0.7692308, truncated
constexpr juce::uint32 secondAccent = 0xFF9778FFu;

channels::Engine& channelEngine (AmpProcessor& processor)
{
    auto* engine = dynamic_cast<channels::Engine*> (processor.productEngine());
    jassert (engine != nullptr); // a console edition's processor runs the channel engine
    return *engine;
}

bool runsStandalone (const AmpProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

// The mark painter of the about panel: the edition's mark fitted into the size × size square
// centred on (x, y), keeping its aspect; nothing when the mark did not parse.
struct MarkPainter
{
    std::shared_ptr<juce::Drawable> mark;

    void operator() (juce::Graphics& g, float x, float y, float size) const
    {
        if (mark == nullptr)
            return;
        const auto box = mark->getDrawableBounds().transformedBy (mark->getTransform());
        auto transform = juce::AffineTransform();
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
        {
            const float k = std::min (size / box.getWidth(), size / box.getHeight());
            transform = juce::AffineTransform::translation (-box.getX(), -box.getY())
                            .scaled (k)
                            .translated (x - size / 2.0f + (size - k * box.getWidth()) / 2.0f,
                                         y - size / 2.0f + (size - k * box.getHeight()) / 2.0f);
        }
        mark->draw (g, 1.0f, transform);
    }
};

// What the console hands its version badge: the product's links and credits with the edition's
// mark, and its own name in the notice.
wendmark::appkit::AboutConfig aboutTheProduct (const Product& product, const juce::String& markSvg, bool standalone)
{
    const juce::String name (product.name);
    const auto page = productPageUrl (product, standalone);
    const auto query = "utm_source=" + name.toLowerCase() + "&utm_medium=plugin";
    auto config = aboutConfig (name, page, query);

    std::shared_ptr<juce::Drawable> mark;
    if (auto xml = juce::parseXML (markSvg))
        mark = std::shared_ptr<juce::Drawable> (juce::Drawable::createFromSVG (*xml).release());
    config.markPainter = MarkPainter { std::move (mark) };
    config.notice = config.notice.replace ("KestruneAmp", name);
    return config;
}
} // namespace

//==============================================================================
Console::Pulse::~Pulse()
{
    function = nullptr;
    stopTimer();
}

void Console::Pulse::timerCallback()
{
    if (function)
        function();
}

Console::After::~After()
{
    function = nullptr;
    stopTimer();
}

void Console::After::timerCallback()
{
    stopTimer();
    if (function)
        function();
}

Console::HoverSpot::~HoverSpot()
{
    onHover = nullptr;
}

void Console::HoverSpot::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (true);
}

void Console::HoverSpot::mouseExit (const juce::MouseEvent&)
{
    if (onHover)
        onHover (false);
}

void Console::HoverSpot::mouseDown (const juce::MouseEvent& e)
{
    tookPopup (*this, e, {});
}

//==============================================================================
Console::Console (AmpProcessor& p, std::unique_ptr<Picture> ownPicture, const Places& placesToCopy, const Look& look)
    : juce::AudioProcessorEditor (p),
      processor (p),
      engine (channelEngine (p)),
      channels (engine.channels),
      presetSide (p, engine.channels),
      places (placesToCopy),
      picture (std::move (ownPicture)),
      midiText (look.midiText),
      ink (look.ink),
      driveKnob (look.driveArt, look.drivePointer.inner, look.drivePointer.outer, look.drivePointer.width),
      reverbLegend (textHeight13),
      cabLegend (textHeight13),
      tapLegend (textHeight13),
      divisionLegend (textHeight13),
      bpmLegend (textHeight13),
      inFader (look.faderCap),
      outFader (look.faderCap),
      inMeter ([&p] { return p.renderChain().published().meters.inputLevelDb.load (std::memory_order_relaxed); }),
      outMeter ([&p] { return p.renderChain().published().meters.outputLevelDb.load (std::memory_order_relaxed); }),
      gateLegend (textHeight13),
      outputLegend (textHeight13),
      tunerFace (p.tuner().track, p.tuner().readout, p.tuner().analysis, p.tuner().mode),
      gateLearner (p.parameters(), p.renderChain().published().meters.inputLevelDb),
      humLearner (p.getProduct(), p.humAnalysis(), p.renderChain().published().meters.inputLevelDb),
      learnGlass (gateLearner, humLearner),
      emblem (placesToCopy.emblemFace, placesToCopy.emblemMark),
      versionLegend (textHeight13),
      badge (p.updateChecker(), aboutTheProduct (p.getProduct(), juce::String::fromUTF8 (look.markSvg), runsStandalone (p)),
             juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType)),
      loadLegend (placesToCopy.readingPx),
      memoryLegend (placesToCopy.readingPx),
      presetLegend (textHeight13),
      settingsNotice ([this] (const juce::String& title, const juce::String& message) { uiServices().showMessage (*this, true, title, message); })
{
    buildControls (look);
    startUp (look);
}

bool Console::isStandalone() const
{
    return runsStandalone (processor);
}

// Member construction beyond the initialisers: the lamps, the tuner's timer.
void Console::buildControls (const Look& look)
{
    auto& meters = processor.renderChain().published().meters;
    const auto latch = [] (std::atomic<bool>& flag) { return [&flag] { return flag.exchange (false) ? 1.0f : 0.0f; }; };
    lamps[0] = std::make_unique<Lamp> (look.lampArt[0], latch (meters.inputClipLamp), 1000.0, 500.0);
    lamps[1] = std::make_unique<Lamp> (look.lampArt[1], latch (meters.outputClipLamp), 1000.0, 500.0);
    lamps[2] = std::make_unique<Lamp> (
        look.lampArt[2], [&meters] { return meters.gateGainDb.load (std::memory_order_relaxed) / -20.0f; }, 150.0, 350.0);
    lamps[3] = std::make_unique<Lamp> (
        look.lampArt[3], [&meters] { return meters.limiterGainReduction.load (std::memory_order_relaxed) / -3.0f; }, 300.0,
        400.0);

    tunerFace.setInterceptsMouseClicks (false, false);
    tunerFace.startTimerHz (30);

    // The web export's look; every lamp with art is listed.
    webLook.art = { { "knob-drive", look.driveArt != nullptr ? *look.driveArt : juce::Image() },
                    { "knob-tone", look.toneArt != nullptr ? *look.toneArt : juce::Image() },
                    { "slider-cap", look.sliderCap != nullptr ? *look.sliderCap : juce::Image() },
                    { "fader-cap", look.faderCap != nullptr ? *look.faderCap : juce::Image() } };
    for (size_t i = 0; i < look.lampArt.size(); ++i)
        if (look.lampArt[i] != nullptr)
            webLook.art.emplace_back ("lamp-" + juce::String (static_cast<int> (i)), *look.lampArt[i]);
    webLook.drivePointer = look.drivePointer;
    webLook.tonePointer = look.tonePointer;
    webLook.handLight = look.handLight;
    webLook.ink = look.ink;
}

// The start-up: one silent workspace change from the channel state to the timers.
void Console::startUp (const Look& look)
{
    auto& workspace = processor.workspace();

    if (standaloneLink::holderExists())
        standaloneLink::startInputPicker();

    workspace.beginChange();

    driveSteps = static_cast<bool> (wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).get ("drive_steps", false));

    channels.reloadIrList();
    const bool firstRun = channels.createState();
    engine.apply (firstRun);
    channels.syncProcessor();
    applyDriveSteps();

    if (standaloneLink::holderExists())
        standaloneLink::firstRunStereoStep();

    addAndMakeVisible (face);
    face.setBounds (0, 0, Picture::designWidth, Picture::designHeight);
    face.addAndMakeVisible (*picture);
    picture->setBounds (face.getLocalBounds());
    // The picture only shows: presses pass through it to the face, or to the glass an edition lays
    // behind it.
    picture->setInterceptsMouseClicks (false, false);
    face.addAndMakeVisible (driveKnob);
    driveKnob.setBounds (roundedBounds (places.drive));

    for (int i = 0; i < 6; ++i)
    {
        auto& knob = toneKnobs[static_cast<size_t> (i)];
        auto& spot = toneSpots[static_cast<size_t> (i)];
        knob = std::make_unique<ArtKnob> (look.toneArt, look.tonePointer.inner, look.tonePointer.outer, look.tonePointer.width);
        spot = std::make_unique<HoverSpot>();
        knob->onHover = [this, i] (bool entered) { hoverTone (i, entered); };
        spot->onHover = [this, i] (bool entered) { hoverTone (i, entered); };
        face.addChildComponent (*knob);
        face.addChildComponent (*spot);
    }

    for (int i = 0; i < 8; ++i)
    {
        auto& key = keys[static_cast<size_t> (i)];
        key = std::make_unique<PushButton> (i == 0 ? "HIGHPASS" : i == 1 ? "LOWPASS"
                                                                         : "");
        key->onHover = [this, i] (bool entered) { hoverKey (i, entered); };
        face.addChildComponent (*key);
    }
    if (places.showFilterKeys)
        for (int i = 0; i < 2; ++i)
        {
            keys[static_cast<size_t> (i)]->setBounds (filterKeyBounds (places, i));
            keys[static_cast<size_t> (i)]->setVisible (true);
            keyCaptions[static_cast<size_t> (i)] = i == 0 ? "HIGHPASS" : "LOWPASS";
        }

    undoKey = std::make_unique<PushButton> ("UNDO");
    redoKey = std::make_unique<PushButton> ("REDO");
    for (auto* key : { undoKey.get(), redoKey.get() })
    {
        key->isToggle = false;
        face.addAndMakeVisible (*key);
    }
    undoKey->setBounds (holeKeyBounds (places, 0));
    redoKey->setBounds (holeKeyBounds (places, 1));
    undoKey->onClick = [this] {
        endTap();
        processor.workspace().undo();
    };
    redoKey->onClick = [this] {
        endTap();
        processor.workspace().redo();
    };

    for (int i = 0; i < 4; ++i)
    {
        auto& key = registerKeys[static_cast<size_t> (i)];
        key = std::make_unique<PushButton> (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)));
        key->isToggle = false;
        face.addAndMakeVisible (*key);
        key->setBounds (holeKeyBounds (places, 2 + i));
        key->onClick = [this, i] {
            endTap();
            processor.workspace().selectSlot (i);
        };
        key->onPopup = [this, i] { showRegisterMenu (i); };
    }

    workspace.onHistoryChanged = [this] { refreshHistory(); };
    refreshHistory();

    engine.onChange = [this] {
        if (smoothOutOfStep())
        {
            processor.workspace().beginChange();
            applyDriveSteps();
            processor.workspace().endChange();
        }
        refreshChannel();
    };

    const int cabSteps = channels.irFiles.size() < 3 ? 2 : channels.irFiles.size();
    const std::array<std::pair<juce::uint32, juce::uint32>, 3> plateColours {
        { { darkAccent, accent }, { secondAccent, accent }, { darkAccent, accent } }
    };
    for (size_t i = 0; i < plates.size(); ++i)
    {
        auto& plate = plates[i];
        plate = std::make_unique<PlateSlider> (look.sliderCap, juce::Colour (plateColours[i].first),
                                               juce::Colour (plateColours[i].second), i == 2 ? cabSteps : 0);
        plate->capAngle = places.sliderCapAngle;
        plate->capSize = places.sliderCapLength;
        plate->glowColour = look.handLight;
        face.addChildComponent (*plate);
        plate->setVisible (places.showPlates);
        plate->setBounds (roundedBounds (places.sliders[i]));
    }

    for (auto* legend : { &reverbLegend, &cabLegend, &tapLegend, &divisionLegend, &bpmLegend, &gateLegend, &outputLegend,
                          &versionLegend, &loadLegend, &memoryLegend, &presetLegend })
    {
        legend->textColour = ink.text;
        legend->valueColour = ink.value;
        legend->edgeBelow = ink.below;
        legend->edgeAbove = ink.above;
        legend->weight = ink.weight;
    }
    gateLegend.weight = ink.weight * 1.6f;
    outputLegend.weight = ink.weight * 1.6f;

    face.addChildComponent (reverbLegend);
    reverbLegend.setVisible (places.showPlates);
    reverbLegend.setBounds (roundedBounds (places.sliderNames[0]));
    reverbLegend.onClick = [this] { showReverbMenu(); };
    reverbLegend.onPopup = reverbLegend.onClick;
    reverbTypeAttachment = attachParameter ("reverb_type", [this] (float) { refreshReverbCaption(); });
    if (reverbTypeAttachment != nullptr)
        reverbTypeAttachment->sendInitialUpdate();

    for (auto* legend : { &tapLegend, &divisionLegend, &bpmLegend })
    {
        face.addChildComponent (*legend);
        legend->setVisible (places.showPlates);
    }
    tapLegend.textColour = ink.state;
    tapLegend.onClick = [this] { tap(); };
    tapLegend.onHover = [this] (bool entered) { tapHover (entered); };
    divisionLegend.onClick = [this] { showDelayMenu(); };
    divisionLegend.onPopup = divisionLegend.onClick;
    bpmLegend.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    bindTempoDrag();
    delayDivAttachment = attachParameter ("delay_div", [this] (float) { refreshDelayReadout(); });
    delayBpmAttachment = attachParameter ("delay_bpm", [this] (float) { refreshDelayReadout(); });
    refreshDelayReadout();

    cabLegend.setInterceptsMouseClicks (false, false);
    face.addChildComponent (cabLegend);
    cabLegend.setVisible (places.showPlates);
    cabLegend.setBounds (roundedBounds (places.sliderNames[2]));
    plates[2]->onPopup = [this] { showCabinetMenu(); };
    cabinetsChanged();

    for (auto* fader : { &inFader, &outFader })
    {
        fader->capSize = places.faderCapLength;
        fader->capAspect = places.faderCapSquash;
        fader->glowColour = look.handLight;
    }
    for (auto* meter : { &inMeter, &outMeter })
    {
        meter->segments = places.meterDots.count;
        meter->dotSize = places.meterDots.size;
    }
    for (juce::Component* c : std::initializer_list<juce::Component*> { &inFader, &outFader, &inMeter, &outMeter, &tunerFace })
        face.addAndMakeVisible (*c);
    tunerFace.setBounds (roundedBounds (places.tuner));
    tunerFace.repaint();
    inFader.setBounds (roundedBounds (places.inFader));
    outFader.setBounds (roundedBounds (places.outFader));
    inMeter.setBounds (roundedBounds (places.inMeter));
    outMeter.setBounds (roundedBounds (places.outMeter));

    for (size_t i = 0; i < lamps.size(); ++i)
    {
        auto& lamp = *lamps[i];
        lamp.size = places.lampDot;
        lamp.colour = juce::Colour (i < 2 ? 0xFFFF4646u : accent);
        face.addAndMakeVisible (lamp);
        lamp.setBounds (roundedBounds (places.lamps[i]));
    }

    if (auto a = attach (driveKnob, "preamp_gain"))
        attachments.push_back (std::move (a));
    driveKnob.onPopup = [this] { showDriveMenu(); };
    driveKnob.snap = [this] (float v) { return snapDrive (v); };

    if (places.showPlates)
    {
        if (auto a = attach (*plates[0], "reverb_mix"))
            attachments.push_back (std::move (a));
        if (auto a = attach (*plates[1], "delay_mix"))
            attachments.push_back (std::move (a));
    }
    if (auto a = attach (outFader, "out_trim"))
        attachments.push_back (std::move (a));
    if (auto a = attach (inFader, "in_trim"))
        attachments.push_back (std::move (a));
    inFader.onPopup = [this] { showInputMenu(); };
    outFader.onPopup = [this] { showOutputMenu(); };

    attachParameter ("cab_on", [this] (float) { refreshCabinetCaption(); });
    attachParameter ("tuner_on", [this] (float) { refreshTuner(); });
    attachParameter ("tuner_mute", [this] (float) { refreshTuner(); });
    refreshTuner();

    const auto plainValue = [this] (const char* id) {
        return [this, id] {
            const auto* parameter = processor.parameter (id);
            return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
        };
    };
    sayLever (inFader, "INPUT", plainValue ("in_trim"));
    sayLever (outFader, "OUTPUT", plainValue ("out_trim"));

    bindToneKnobs();
    if (places.showFilterKeys)
    {
        bindButton (*keys[0], "cab_hpf_on");
        bindButton (*keys[1], "cab_lpf_on");
    }
    for (int i = 2; i < 8; ++i)
        keys[static_cast<size_t> (i)]->onToggle = [this, i] (bool on) { toggleSwitchKey (i, on); };

    attachParameter (selectorParamId ("preamp", 0).toRawUTF8(), [this] (float) { refreshKeysAndMarkings(); });
    attachParameter (selectorParamId ("preamp", 1).toRawUTF8(), [this] (float) { refreshKeysAndMarkings(); });

    refreshChannel();

    face.addAndMakeVisible (emblem);
    emblem.setBounds (emblemBounds (places.emblemFace));
    emblem.setTint (look.emblemTint);
    emblem.rendered = {};
    emblem.repaint();
    emblem.onClick = [this] { uiServices().openPage (productPageUrl (processor.getProduct(), isStandalone())); };

    badge.typeface = loadFaceplateTypeface();
    addChildComponent (badge);

    const auto statusInk = statusColourOf (places, ink);
    versionLegend.upperCase = false;
    versionLegend.valueColour = statusInk;
    versionLegend.valueText = "v" + processor.updateChecker().getConfig().currentVersion;
    versionLegend.onClick = [this] { badge.showAbout (this); };
    face.addAndMakeVisible (versionLegend);
    versionLegend.setBounds (roundedBounds (places.version));

    loadLegend.textColour = statusInk;
    loadLegend.alignLeft = true;
    loadLegend.squeeze = places.readingsFit;
    loadLegend.onClick = [this] {
        auto report = std::make_unique<LoadBreakdown> (processor);
        report->textColour = juce::Colour (0xD9C9B8F5u);
        report->secondaryColour = juce::Colour (0x73C9B8F5u);
        showSheet (std::move (report));
    };
    face.addAndMakeVisible (loadLegend);
    loadLegend.setBounds (roundedBounds (places.load));

    memoryLegend.textColour = statusInk;
    memoryLegend.valueColour = statusInk;
    memoryLegend.alignLeft = true;
    memoryLegend.squeeze = places.readingsFit;
    memoryLegend.setInterceptsMouseClicks (false, false);
    face.addChildComponent (memoryLegend);
    memoryLegend.setBounds (roundedBounds (places.memory));

    presetLegend.textColour = statusInk;
    presetLegend.valueColour = statusInk;
    if (places.presetLabel)
    {
        presetLegend.squeeze = places.readingsFit;
        presetLegend.text = "PRESET";
        presetLegend.valueText = presetSide.currentName();
    }
    else
    {
        presetLegend.squeeze = false;
        presetLegend.text = {};
        presetLegend.valueText = "PRESET";
    }
    presetLegend.onClick = [this] { showPresetMenu(); };
    presetLegend.onPopup = presetLegend.onClick;
    face.addAndMakeVisible (presetLegend);
    presetLegend.setBounds (roundedBounds (places.preset));

    const auto doorInk = inkStatusColour (ink);
    for (auto* legend : { &gateLegend, &outputLegend })
    {
        legend->valueColour = doorInk;
        legend->squeeze = places.doorsFit;
        face.addAndMakeVisible (*legend);
    }
    gateLegend.valueText = "GATE";
    gateLegend.onClick = [this] { showGateMenu(); };
    gateLegend.onPopup = gateLegend.onClick;
    outputLegend.valueText = limiterDoorValue (places);
    outputLegend.onClick = [this] { showOutputMenu(); };
    outputLegend.onPopup = outputLegend.onClick;
    gateLegend.setBounds (roundedBounds (places.gateDoor));
    outputLegend.setBounds (roundedBounds (places.limiterDoor));
    if (places.gateDoorAngle != 0.0f)
        gateLegend.setTransform (doorTransform (places.gateDoor, places.gateDoorAngle));
    if (places.limiterDoorAngle != 0.0f)
        outputLegend.setTransform (doorTransform (places.limiterDoor, places.limiterDoorAngle));

    if (isStandalone())
        footprint = [] { return wendmark::platform::memoryFootprint(); };
    timerCallback();
    startTimerHz (4);

    // From now on the console polls MIDI, and the engine's tick leaves it alone.
    midiActions.selectChannel = [this] (int program) { selectChannel (program); };
    midiActions.midiSwitch = [this] (bool on) { midiSwitch (on); };
    midiPollClaim = engine.claimMidiPoll();
    pulse.function = [this] { pollMidi(); };
    pulse.startTimerHz (100);
    after.function = [this] { endTap(); };

    face.addMouseListener (this, false);
    setWantsKeyboardFocus (true); // faceFocus gives it the focus 300 ms after opening and keeps it there

    face.addChildComponent (nameTag);

    setResizeLimits (960, 540, 2048, 1153);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (faceWidth / faceHeight));
    setResizable (true, false);
    setSize (1024, 576);

    const auto exportFolder = juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_WEB_EXPORT", {});
    if (exportFolder.isNotEmpty())
        juce::MessageManager::callAsync ([weak = juce::WeakReference<Console> (this), exportFolder] {
            if (auto* console = weak.get())
                console->exportForWeb (juce::File (exportFolder));
        });

    workspace.endChange();
    refreshHistory();
}

//==============================================================================
// Hooks' base behaviour.

void Console::channelShown (int) {}

bool Console::keyHook (const juce::KeyPress&)
{
    return false;
}

void Console::midiSwitch (bool) {}

bool Console::faceClicked (juce::Point<int>)
{
    return false;
}

bool Console::facePopup (juce::Point<int>)
{
    return false;
}

bool Console::glassPopup (juce::Point<int>)
{
    return false;
}

void Console::placeWindscreen() {}

void Console::webExtras (const juce::File&, juce::DynamicObject&, juce::DynamicObject&) {}

void Console::showMarkings (const Markings&) {}

//==============================================================================
void Console::refreshTuner()
{
    const auto above = [this] (const char* id) {
        const auto* parameter = processor.parameter (id);
        return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;
    };
    const bool on = above ("tuner_on");
    const bool muted = on && above ("tuner_mute");
    if (on != tunerFace.on || muted != tunerFace.muted)
    {
        tunerFace.on = on;
        tunerFace.muted = muted;
        tunerFace.repaint();
    }
}

void Console::refreshHistory()
{
    auto& workspace = processor.workspace();
    const int slot = workspace.activeSlot();
    const auto& history = workspace.history (slot);
    const bool canUndo = ! history.undoSteps.empty();
    const bool canRedo = ! history.redoSteps.empty();

    if (canUndo != picture->shownCanUndo || canRedo != picture->shownCanRedo || slot != picture->shownSlot)
    {
        picture->shownCanUndo = canUndo;
        picture->shownCanRedo = canRedo;
        picture->shownSlot = slot;
        picture->repaint (picture->historyArea());
    }

    for (int i = 0; i < 4; ++i)
    {
        auto& key = *registerKeys[static_cast<size_t> (i)];
        const bool lit = slot == i;
        if (lit != key.on)
            key.setOn (lit); // the key's fade; its hover caption follows when the mouse is over it
    }

    refreshChannel();

    const bool noNode = ! channels::findLineupNode (processor, channels.lineup->stateTag).isValid();
    if ((noNode || channels.irOutOfStep() || smoothOutOfStep()) && ! historyPosted)
    {
        historyPosted = true;
        juce::MessageManager::callAsync ([weak = juce::WeakReference<Console> (this)] {
            if (auto* console = weak.get())
                console->resyncHistory();
        });
    }
}
} // namespace kestruneamp::face
