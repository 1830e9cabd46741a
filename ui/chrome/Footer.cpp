#include "Footer.h"

#include "AboutConfig.h"
#include "AppFont.h"
#include "LoadBreakdown.h"
#include "ProductPage.h"
#include "kit/FaceplateTypeface.h"
#include "kit/NumberText.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "tables/Choices.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
const juce::Colour textColour (0xffece9f6);
const juce::Colour dimColour (0xff6f6b86);
const juce::Colour lightAccent (0xffb9a6ff);
const juce::Colour accentColour (0xff9778ff);
const juce::Colour orangeColour (0xffff8a3d);
const juce::Colour faintAccent (0x1f9778ff);
constexpr float tracking = 0.1f;

const struct
{
    const char* parameter;
    const char* label;
    const char* tooltip;
} presence[] { { "octave_present", "OCT", "OCTAVE" },
               { "filter_present", "ENV", "ENVELOPE" },
               { "chorus_present", "CHR", "CHORUS" },
               { "delay_present", "DEL", "DELAY" },
               { "reverb_present", "REV", "REVERB" } };

juce::Font footerFont (const juce::Typeface::Ptr& typeface)
{
    return setFaceplateFont (typeface, 13.0f);
}

wendmark::appkit::VersionBadge::Config footerAboutConfig (const AmpProcessor& processor)
{
    const auto name = juce::String::fromUTF8 (processor.getProduct().name);
    const bool standalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    return aboutConfig (name, productPageUrl (processor.getProduct(), standalone), aboutLinkQuery (name));
}
} // namespace

juce::String Footer::rateTextOf (double sampleRate)
{
    if (! (sampleRate > 0.0))
        return "- KHZ";
    const auto khz = sampleRate / 1000.0;
    return (sampleRate < 100000.0 ? fixedText (khz, 1) : generalText (khz, 6)) + " KHZ";
}

juce::String Footer::loadTextOf (float load)
{
    return juce::String (juce::roundToInt (load)) + "%";
}

juce::Colour Footer::loadColour (float load, bool hovered)
{
    return load > 80.0f ? orangeColour : load > 50.0f ? lightAccent
                                     : hovered        ? textColour
                                                      : dimColour;
}

void Footer::ClickTarget::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void Footer::ClickTarget::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void Footer::ClickTarget::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

Footer::PresenceBox::PresenceBox (AmpProcessor& processorToUse, const juce::String& parameterId, juce::String labelText,
                                  const juce::String& tooltip)
    : processor (processorToUse),
      parameter (processorToUse.parameters().getParameter (parameterId)),
      label (std::move (labelText))
{
    setTooltip (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaint(); });
}

Footer::PresenceBox::~PresenceBox() = default;

void Footer::PresenceBox::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Footer::PresenceBox::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Footer::PresenceBox::mouseDown (const juce::MouseEvent&)
{
    if (attachment == nullptr)
        return;
    // One bracket: the toggle is one undo step.
    processor.workspace().beginEdit (getTooltip());
    attachment->setValueAsCompleteGesture (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    processor.workspace().endEdit();
}

void Footer::PresenceBox::paint (juce::Graphics& g)
{
    const bool present = parameter != nullptr && parameter->getValue() > 0.5f;
    const bool hover = hovered;
    const auto colour = present ? accentColour.brighter (hover ? 0.35f : 0.15f) : (hover ? textColour : dimColour);
    const auto font = footerFont (loadFaceplateTypeface());
    g.setColour (colour);
    drawTrackedText (g, label, font, juce::Justification::centred, getLocalBounds().toFloat(), tracking);

    const int W = getWidth(), H = getHeight();
    g.setColour (present ? colour : faintAccent);
    g.fillRect (2, H / 2 + 9, W - 4, present ? 2 : 1);
}

Footer::Footer (AmpProcessor& processorToUse)
    : processor (processorToUse),
      typeface (loadFaceplateTypeface()),
      badge (processorToUse.updateChecker(), footerAboutConfig (processorToUse),
             juce::AudioProcessor::getWrapperTypeDescription (processorToUse.wrapperType))
{
    setName ("FOOTER"); // the editor finds its children by name
    stereoButton.colours = { juce::Colour (0xff111119), faintAccent, accentColour, orangeColour, textColour, juce::Colour (0xffa6a2bd),
                             juce::Colour (0xffffffff) };
    stereoButton.textHeight = 13.0f;
    addAndMakeVisible (stereoButton);

    float widest = 0.0f;
    for (const auto& name : choices::stereoModes)
        widest = juce::jmax (widest, wendmark::appkit::textWidth (stereoButton.font(), name));
    leftWidth = juce::roundToInt (widest);

    if (auto* stereo = processor.parameters().getParameter ("stereo_mode"))
    {
        stereoAttachment = std::make_unique<juce::ParameterAttachment> (
            *stereo,
            [this] (float value) {
                const auto text = choices::stereoModes[juce::jlimit (0, choices::stereoModes.size() - 1, juce::roundToInt (value))];
                if (text != stereoButton.getButtonText())
                {
                    stereoButton.setButtonText (text);
                    stereoButton.repaint();
                }
            });
        stereoButton.onClick = [this, stereo] {
            const auto v = juce::roundToInt (stereo->convertFrom0to1 (stereo->getValue()));
            stereoAttachment->setValueAsCompleteGesture (static_cast<float> ((v + 1) % choices::stereoModes.size()));
        };
        stereoAttachment->sendInitialUpdate();
    }

    if (processor.getProduct().chainKind == 1)
    {
        stereoButton.setVisible (false);
        for (const auto& p : presence)
        {
            boxes.push_back (std::make_unique<PresenceBox> (processor, p.parameter, p.label, p.tooltip));
            addAndMakeVisible (*boxes.back());
        }
        leftWidth = 5 * 40 - 4;
    }

    for (auto* target : { &dsp, &devices, &version })
        target->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    dsp.onClick = [this] { openLoadReport(); };
    devices.onClick = [this] {
        if (onDevicesLink)
            onDevicesLink();
    };
    devices.setTooltip ("Devices and trademarks: every device the installed packs name");
    addAndMakeVisible (dsp);
    addAndMakeVisible (devices);

    badge.typeface = typeface;
    addChildComponent (badge);
    versionText = "V" + processor.updateChecker().getConfig().currentVersion;
    version.onClick = [this] { badge.showAbout (nullptr); };
    version.setTooltip ("Version, build stamp and updates");
    addAndMakeVisible (version);

    timerCallback();
    startTimerHz (4);
}

Footer::~Footer()
{
    stopTimer();
    // An open report outlives the editor inside its call-out: it must not read the processor
    // again, so it is stopped and detached before the call-out goes.
    if (auto* box = callOut.getComponent())
    {
        for (auto* child : box->getChildren())
            if (auto* report = dynamic_cast<LoadBreakdown*> (child))
            {
                report->stopTicking();
                report->detached = true;
            }
        box->setVisible (false);
        box->dismiss();
    }
}

float Footer::tracked (const juce::String& text) const
{
    return trackedTextWidth (text, footerFont (typeface), tracking);
}

Footer::Layout Footer::layout() const
{
    const int W = getWidth(), H = getHeight();
    const auto reserved = [this] (const juce::String& text) { return static_cast<int> (std::ceil (tracked (text))); };
    const int rw = reserved ("88.2 KHZ"), dw = reserved ("DSP 100%"), vw = reserved ("DEVICES"), ew = reserved (versionText) + 14;

    int u = leftWidth;
    if (! boxes.empty() && W < rw + dw + vw + ew + 196 + 32)
        u = 0;
    const int gap = juce::jmax (8, (W - rw - dw - vw - u - ew) / 4);

    int x = 0;
    const auto cut = [&x, W, H] (int width) {
        const auto r = juce::Rectangle<int> (x, 0, juce::jlimit (0, juce::jmax (W - x, 0), width), H);
        x += r.getWidth();
        return r;
    };
    Layout l;
    l.left = cut (u);
    if (u > 0)
        cut (gap);
    l.rate = cut (rw);
    cut (gap);
    l.load = cut (dw);
    cut (gap);
    l.devices = cut (vw);
    cut (gap);
    l.version = cut (ew);
    return l;
}

void Footer::resized()
{
    const auto l = layout();
    stereoButton.setBounds (l.left.withX (-6).withWidth (l.left.getWidth() + 12));

    const bool show = l.left.getWidth() > 0 && l.left.getHeight() > 0;
    int x = l.left.getX();
    for (auto& box : boxes)
    {
        const auto free = [&] { return juce::jmax (l.left.getRight() - x, 0); };
        const int w = juce::jmin (free(), 36);
        box->setBounds (x, l.left.getY(), w, l.left.getHeight());
        x += w;
        x += juce::jmin (free(), 4);
        box->setVisible (show);
    }

    dsp.setBounds (l.load);
    const int n = juce::roundToInt (tracked ("DEVICES"));
    devices.setBounds (l.devices.getX(), l.devices.getY(), juce::jmax (n + 4, 0), l.devices.getHeight());
    version.setBounds (l.version);
    badge.setBounds (l.version);
}

void Footer::paint (juce::Graphics& g)
{
    const auto l = layout();
    const auto font = footerFont (typeface);
    const auto left = juce::Justification::centredLeft;

    g.setColour (dimColour);
    drawTrackedText (g, rate, font, left, l.rate.toFloat(), tracking);

    g.setColour (loadColour (loadValue, dsp.hovered));
    drawTrackedText (g, "DSP " + load, font, left, l.load.toFloat(), tracking);

    g.setColour (devices.hovered ? textColour : dimColour);
    drawTrackedText (g, "DEVICES", font, left, l.devices.toFloat(), tracking);

    g.setColour (version.hovered ? textColour : dimColour);
    drawTrackedText (g, versionText, font, left, l.version.toFloat(), tracking);

    if (update)
    {
        const auto cx = static_cast<float> (l.version.getX()) + tracked (versionText) + 9.0f;
        const auto cy = static_cast<float> (l.version.getY() + getHeight() / 2);
        g.setColour (orangeColour);
        g.fillEllipse (cx - 3.0f, cy - 3.0f, 6.0f, 6.0f);
    }
}

void Footer::timerCallback()
{
    const auto nextRate = rateTextOf (processor.getSampleRate());
    loadValue = processor.renderChain().published().load.cpuLoad();
    const auto nextLoad = loadTextOf (loadValue);
    const bool nextUpdate = processor.updateChecker().storedUpdateAvailable();

    if (nextRate != rate || nextLoad != load || nextUpdate != update)
    {
        rate = nextRate;
        load = nextLoad;
        update = nextUpdate;
        repaint();
    }
}

void Footer::openLoadReport()
{
    if (auto* open = callOut.getComponent())
        open->dismiss();

    const auto target = dsp.getScreenBounds();
    auto* top = getTopLevelComponent();
    const auto fit = top != nullptr ? top->getScreenBounds() : target;
    auto& box = juce::CallOutBox::launchAsynchronously (std::make_unique<LoadBreakdown> (processor), target, nullptr);
    if (box.getWidth() < fit.getWidth() && box.getHeight() < fit.getHeight())
        box.updatePosition (target, fit);
    callOut = &box;
}
} // namespace kestruneamp
