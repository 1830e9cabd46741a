#include "VersionBadge.h"

#include "AboutOverlay.h"
#include "AppFont.h"
#include "BuildStamp.h"

namespace wendmark::appkit
{
namespace
{
// The nearest look and feel set on the component or one of its parents, else the default one.
juce::LookAndFeel& lookOf (juce::Component& component)
{
    return component.getLookAndFeel();
}
} // namespace

VersionBadge::VersionBadge (UpdateChecker& checkerToUse, Config configToUse, juce::String format)
    : checker (checkerToUse),
      config (std::move (configToUse)),
      formatName (std::move (format))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (config.productName + " " + displayVersion (checker.getConfig().currentVersion) + " (" + formatName
                + juce::String::fromUTF8 (") \xe2\x80\x94 click to check for updates"));
}

VersionBadge::~VersionBadge()
{
    overlay.reset();
}

void VersionBadge::mouseUp (const juce::MouseEvent& event)
{
    if (getLocalBounds().contains (event.getPosition()))
        showAboutCallOut();
}

void VersionBadge::paint (juce::Graphics& g)
{
    const bool available = checker.storedUpdateAvailable();
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto version = displayVersion (checker.getConfig().currentVersion);
    const auto band = juce::jmin (h, 0.56f * h);

    const juce::Font versionFont (14.0f, juce::Font::bold);
    g.setFont (versionFont);
    g.setColour (available ? juce::Colour (config.linkColour) : juce::Colour (0xff8a8a92));
    g.drawText (version, juce::Rectangle<float> (0.0f, 0.0f, w, band), juce::Justification::centredLeft, false);

    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (juce::Colour (config.lineColour).withAlpha (static_cast<juce::uint8> (0xe6)));
    g.drawText (formatName, juce::Rectangle<float> (0.0f, band, w, h - band), juce::Justification::centredLeft, false);

    if (available)
    {
        const auto tw = textWidth (versionFont, version);
        g.setColour (juce::Colour (config.accentColour));
        g.fillEllipse (tw + 4.0f, band / 2.0f - 3.0f, 6.0f, 6.0f);
    }
}

std::unique_ptr<VersionBadge::Panel> VersionBadge::makePanel()
{
    return std::make_unique<Panel> (*this, config, formatName, typeface);
}

void VersionBadge::showAbout (juce::Component* parent)
{
    if (parent == nullptr)
        parent = getTopLevelComponent();
    if (parent == nullptr || parent == this)
    {
        showAboutCallOut();
        return;
    }

    overlay.reset(); // a previous overlay goes first
    overlay = std::make_unique<AboutOverlay> (makePanel(), *parent);

    // Every close goes through a posted call, so the overlay is never deleted inside its own
    // callbacks; a badge gone by then has deleted the overlay already.
    const auto close = [weak = juce::WeakReference<VersionBadge> (this)] {
        juce::MessageManager::callAsync ([weak] {
            if (auto* badge = weak.get())
                badge->overlay.reset();
        });
    };
    auto& panel = overlay->aboutPanel();
    panel.onClose = close;
    panel.inOverlay = true;
    panel.close().setVisible (true);
    overlay->onClose = close;
    overlay->setLookAndFeel (&lookOf (*this));

    overlay->setVisible (true);
    parent->addChildComponent (overlay.get());
    overlay->toFront (true);
    overlay->grabKeyboardFocus();
}

void VersionBadge::showAboutCallOut()
{
    auto* top = getTopLevelComponent();
    auto panel = makePanel();
    const auto target = top != nullptr && top != this ? top->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), target, top != this ? top : nullptr);
    box.setLookAndFeel (&lookOf (*this));
}
} // namespace wendmark::appkit
