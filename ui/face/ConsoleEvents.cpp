// The console's input side: mouse presses and double clicks on the face, the keys, the scaling of
// the face and its black margins, impulse-response files dropped on the editor, full screen in the
// standalone applications, channel selection, the 4 Hz status refresh and the first steps of
// destruction.
#include "Console.h"
#include "Gestures.h"

#include "cabir/IrImport.h"
#include "cabir/IrLibrary.h"
#include "channels/Channels.h"
#include "channels/Engine.h"
#include "chrome/UiServices.h"
#include "kit/StandaloneLink.h"
#include "processor/AmpProcessor.h"

#include <climits>

namespace kestruneamp::face
{
namespace
{
// The largest dropped impulse response a session keeps.
constexpr juce::int64 largestDroppedIr = 8388608;

// The face's scale s and offset (ox, oy) in a window of w × h.
struct Fit
{
    float scale = 1.0f;
    int ox = 0, oy = 0;
};

int halfAwayOrZero (float value)
{
    const int rounded = static_cast<int> (value < 0.0f ? std::ceil (value - 0.5f) : std::floor (value + 0.5f));
    return rounded > 0 ? rounded : 0;
}

Fit fitOf (int w, int h)
{
    const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
    Fit fit;
    fit.scale = fh + 1.0f >= faceHeight * fw / faceWidth ? fw / faceWidth : fh / faceHeight;
    fit.ox = halfAwayOrZero ((fw - faceWidth * fit.scale) / 2.0f);
    fit.oy = halfAwayOrZero ((fh - faceHeight * fit.scale) / 2.0f);
    return fit;
}

// The letter keys of the face, with the Cyrillic capitals on the same keys of a Russian keyboard:
// 0 to 3 the registers A to D, 4 the gate; -1 for any other key.
int letterKeyOf (juce::juce_wchar upper)
{
    switch (upper)
    {
        case 'A':
        case 0x0424: // Ф
            return 0;
        case 'B':
        case 0x0418: // И
            return 1;
        case 'C':
        case 0x0421: // С
            return 2;
        case 'D':
        case 0x0412: // В
            return 3;
        case 'G':
        case 0x041F: // П
            return 4;
        default:
            return -1;
    }
}

// Upper case for the letter keys, the basic Cyrillic letters included whatever the locale says.
juce::juce_wchar upperOf (juce::juce_wchar c)
{
    if (c >= 0x0430 && c <= 0x044F)
        return c - 0x20;
    return juce::CharacterFunctions::toUpperCase (c);
}

void showOptionsButtons (juce::Component& window, bool shown)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Options")
            button->setVisible (shown);
}
} // namespace

Console::~Console()
{
    processor.workspace().onHistoryChanged = nullptr;
    engine.onChange = nullptr;
    endTap();
    closing = true;
    setFullScreen (false);
    stopTimer();
    pulse.stopTimer();
    after.stopTimer();
}

juce::Point<int> Console::facePoint (const juce::MouseEvent& event)
{
    const auto p = event.getEventRelativeTo (&face).position;
    return { juce::roundToInt (p.x), juce::roundToInt (p.y) };
}

void Console::mouseDown (const juce::MouseEvent& event)
{
    const auto p = facePoint (event);
    const bool onFace = event.originalComponent == &face;

    if (isPopupClick (event))
    {
        popupAt (p, onFace);
        return;
    }

    if (! onFace)
        return;
    if (tunerFace.getBounds().contains (p))
    {
        endTap();
        if (places.tunerMenuOnClick)
            showTunerMenu();
        else if (auto* tunerOn = processor.parameter ("tuner_on"))
            tunerOn->setValueNotifyingHost (tunerOn->convertTo0to1 (tunerOn->convertFrom0to1 (tunerOn->getValue()) > 0.5f ? 0.0f : 1.0f));
        return;
    }
    faceClicked (p);
}

void Console::popupAt (juce::Point<int> p, bool onFace)
{
    if (onFace && facePopup (p))
        return;
    if (onCabinetCaption (p))
        showCabinetMenu();
    else if (inMeter.getBounds().contains (p))
        showInputMenu();
    else if (outMeter.getBounds().contains (p))
        showOutputMenu();
    else if (tunerFace.getBounds().contains (p))
        showTunerMenu();
    else
        showSettingsMenu();
}

void Console::popupBeneath (juce::Point<float> screenPosition)
{
    const auto p = face.getLocalPoint (nullptr, screenPosition).roundToInt();
    if (! glassPopup (p))
        popupAt (p, true);
}

void Console::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isPopupClick (event) || event.originalComponent != &face)
        return;
    if (lamps[2]->getBounds().contains (facePoint (event)))
    {
        endTap();
        startGateLearn();
    }
}

bool Console::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int flags = mods.getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    const int command = juce::ModifierKeys::commandModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    const auto code = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));

    if ((flags == (command | shift) && code == 'Z') || (flags == command && code == 'Y'))
    {
        endTap();
        processor.workspace().redo();
        return true;
    }
    if (flags == command && code == 'Z')
    {
        endTap();
        processor.workspace().undo();
        return true;
    }
    if ((flags == (command | juce::ModifierKeys::ctrlModifier) && code == 'F')
        || (flags == 0 && key.getKeyCode() == juce::KeyPress::F11Key))
    {
        setFullScreen (! fullScreen);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey && fullScreen && flags == 0)
    {
        setFullScreen (false);
        return true;
    }
    if (flags != 0)
        return false;
    if (keyHook (key))
        return true;

    auto typed = key.getTextCharacter();
    if (typed == 0)
        typed = static_cast<juce::juce_wchar> (key.getKeyCode());
    const int letter = letterKeyOf (upperOf (typed));
    if (letter < 0)
        return false;
    if (letter == 4)
    {
        toggleGate();
        return true;
    }
    endTap();
    processor.workspace().selectSlot (letter);
    return true;
}

void Console::resized()
{
    const auto fit = fitOf (getWidth(), getHeight());
    face.setTransform (juce::AffineTransform::scale (fit.scale).translated (static_cast<float> (fit.ox), static_cast<float> (fit.oy)));
    placeWindscreen();
    if (sheet != nullptr)
        sheet->setBounds (0, 0, getWidth(), getHeight());
}

void Console::paint (juce::Graphics& g)
{
    const auto fit = fitOf (getWidth(), getHeight());
    const float faceW = faceWidth * fit.scale, faceH = faceHeight * fit.scale;
    if (static_cast<float> (getWidth()) <= faceW + 1.0f && static_cast<float> (getHeight()) <= faceH + 1.0f)
        return;
    g.excludeClipRegion ({ fit.ox + 1, fit.oy + 1, std::max (0, juce::roundToInt (faceW - 2.0f)),
                           std::max (0, juce::roundToInt (faceH - 2.0f)) });
    g.fillAll (juce::Colour (0xFF000000u));
}

//==============================================================================
bool Console::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (channels.lineup->cabinetSlotsOnly)
        return false;
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path) { return isIrImportable (juce::File (path)); });
}

void Console::fileDragEnter (const juce::StringArray&, int, int)
{
    const auto box = cabLegend.getBounds().toFloat();
    nameTag.setText ("DROP TO ADD A CABINET", { box.getX() + box.getWidth() / 2.0f, box.getY() - 22.0f });
}

void Console::fileDragExit (const juce::StringArray&)
{
    nameTag.setText ({}, {});
}

void Console::filesDropped (const juce::StringArray& files, int, int)
{
    nameTag.setText ({}, {});
    importCabs (files);
}

void Console::importCabs (const juce::StringArray& paths)
{
    const auto before = channels.irFiles;
    const auto folder = device::IrLibrary::userFolder (processor.getProduct().chainKind == 1 ? "Bass IRs" : "IRs");

    juce::StringArray refused;
    for (const auto& path : paths)
    {
        const juce::File file (path);
        if (file.isAChildOf (folder))
            continue;
        if (! file.existsAsFile() || ! file.hasFileExtension ("wav;aif;aiff") || file.getFileName().startsWith (".")
            || file.getSize() <= largestDroppedIr)
            importIrs (file, folder);
        else
            refused.add (file.getFileName());
    }

    channels.reloadIrList();
    int fresh = -1;
    for (int i = channels.factoryCount; i < channels.irFiles.size(); ++i)
        if (! before.contains (channels.irFiles[i]))
        {
            fresh = i;
            break;
        }
    cabinetsChanged();

    if (fresh >= 0)
    {
        if (channels.irIndex() != fresh)
            processor.loadUserIrFile (juce::File (channels.irFiles[fresh]));
        channels.setCabOn (true);
        refreshChannel();
    }

    if (! refused.isEmpty())
        uiServices().showMessage (*this, true, "Not added",
                                  refused.joinIntoString ("\n")
                                      + "\n\nA cabinet is kept inside the session it plays in, and an IR over " + "8"
                                      + " MB does not fit.");
}

//==============================================================================
void Console::setFullScreen (bool on)
{
    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
    if (on == fullScreen || window == nullptr || ! isStandalone())
        return;
    fullScreen = on;
    auto* constrainer = getConstrainer();
    // The window's bounds change under the hold, but while the console closes: then nothing of it
    // is painted, and no window is left to hold.
    const auto changeWindow = [this, window] (const std::function<void()>& changes) {
        if (closing)
            changes();
        else
            windowHold.change (*window, changes);
    };

    if (on)
    {
        fullScreenState.titleBarHeight =
            window->isUsingNativeTitleBar() ? 0 : std::min (window->getTitleBarHeight(), window->getHeight() - 4);
        fullScreenState.position = window->getPosition();
        showOptionsButtons (*window, false);
        if (constrainer != nullptr)
        {
            constrainer->setFixedAspectRatio (0.0);
            constrainer->setSizeLimits (960, 540, 1073741823, 1073741823); // INT_MAX / 2: stretching stays within int
        }
        // The title bar goes once the window is the kiosk: its new layout then has no border either,
        // even when the window stood at the screen's bounds already and kiosk mode moved nothing.
        changeWindow ([window] {
            juce::Desktop::getInstance().setKioskModeComponent (window, false);
            window->setTitleBarHeight (0);
        });
        return;
    }

    if (constrainer != nullptr)
    {
        constrainer->setFixedAspectRatio (1672.0 / 941.0);
        constrainer->setSizeLimits (960, 540, 2048, 1153);
    }
    changeWindow ([this, window, constrainer] {
        juce::Desktop::getInstance().setKioskModeComponent (nullptr, true);
        window->setTitleBarHeight (fullScreenState.titleBarHeight);
        showOptionsButtons (*window, true);
        if (constrainer != nullptr)
            constrainer->setBoundsForComponent (this, getBounds(), false, false, false, false);
        else
            setBounds (getBounds());
    });
    standaloneLink::storeWindowPosition (fullScreenState.position.x, fullScreenState.position.y);
}

void Console::addWindowSections (juce::PopupMenu& menu)
{
    if (! isStandalone())
        return;
    menu.addSectionHeader ("WINDOW");
    addChoice (
        menu, "Full screen", fullScreen, [] (Console& console) { console.setFullScreen (! console.fullScreen); }, true);
}

void Console::selectChannel (int channel)
{
    if (channel < 0 || channel >= static_cast<int> (channels.lineup->channels.size()))
        return;
    endTap();
    engine.selectChannel (channel);
    refreshChannel();
}

//==============================================================================
void Console::timerCallback()
{
    refreshStatus();
}

juce::Colour Console::loadColourOf (float load, const Places& places, const Ink& ink)
{
    const bool statusSet = places.statusColour.getAlpha() != 0;
    if (load > 80.0f)
        return ink.state;
    if (load > 50.0f)
        return statusSet ? places.statusColour.interpolatedWith (ink.state, 0.5f) : ink.value;
    return statusSet ? places.statusColour : inkStatusColour (ink);
}

juce::String Console::memoryText (double megabytes)
{
    return megabytes < 1000.0 ? juce::String (juce::roundToInt (megabytes)) + " MB" : juce::String (megabytes / 1024.0, 1) + " GB";
}

void Console::refreshStatus()
{
    const bool update = processor.updateChecker().storedUpdateAvailable();
    if (update != status.updateAvailable)
    {
        status.updateAvailable = update;
        versionLegend.lamp = update;
        versionLegend.repaint();
    }

    const bool changed = presetSide.isChanged();
    if (changed != status.presetChanged)
    {
        status.presetChanged = changed;
        presetLegend.lamp = changed;
        presetLegend.repaint();
    }

    if (places.presetLabel)
    {
        const auto name = channels::Channels::property (processor, channels.lineup->stateTag, "preset").toString();
        if (presetLegend.text != "PRESET" || presetLegend.valueText != name)
        {
            presetLegend.text = "PRESET";
            presetLegend.valueText = name;
            presetLegend.repaint();
        }
    }

    const float shownDrive = driveKnob.snap ? juce::jlimit (0.0f, 1.0f, driveKnob.snap (driveKnob.value)) : driveKnob.value;
    if (std::abs (shownDrive - driveKnob.drawnValue) > 1.0e-6f)
        driveKnob.repaint();

    const float load = processor.renderChain().published().load.cpuLoad();
    const auto loadColour = loadColourOf (load, places, ink);
    const auto loadText = juce::String (juce::roundToInt (load)) + "%";
    if (loadLegend.valueColour != loadColour || loadLegend.text != "CPU" || loadLegend.valueText != loadText)
    {
        loadLegend.valueColour = loadColour;
        loadLegend.text = "CPU";
        loadLegend.valueText = loadText;
        loadLegend.repaint();
    }

    if (status.ticks % 4 == 0)
    {
        const double megabytes = static_cast<double> (footprint ? footprint() : 0) / 1048576.0;
        const bool shown = megabytes > 0.0;
        if (shown)
        {
            const auto text = memoryText (megabytes);
            if (memoryLegend.text != "MEM" || memoryLegend.valueText != text)
            {
                memoryLegend.text = "MEM";
                memoryLegend.valueText = text;
                memoryLegend.repaint();
            }
        }
        if (memoryLegend.isVisible() != shown)
            memoryLegend.setVisible (shown);
    }

    const bool hostTempoKnown = ! isStandalone() && processor.renderChain().hostTempo() > 0.0f;
    if (hostTempoKnown == tapEnabled)
    {
        tapEnabled = ! hostTempoKnown;
        refreshDelayReadout();
    }

    ++status.ticks;
}
} // namespace kestruneamp::face
