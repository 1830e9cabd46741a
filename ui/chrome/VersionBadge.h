#pragma once

#include "AboutConfig.h"
#include "processor/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace wendmark::appkit
{
// The version of the running product and its plug-in format, with an orange dot when the update
// store knows a newer release (no network); a click opens the about and update panel in a call-out
// pointing at it. It carries the processor's update checker (which outlives it) and the about
// configuration to the panel. The edition-A footer keeps it hidden and opens the overlay form.
// Message thread only.
class VersionBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Config = AboutConfig;
    using Credit = AboutCredit;
    class Panel;
    class AboutOverlay;

    VersionBadge (UpdateChecker& checker, Config config, juce::String formatName);
    ~VersionBadge() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The about panel in a dimming overlay over the parent (the badge's top-level component when
    // null); the call-out form when the parent would be the badge itself.
    void showAbout (juce::Component* parent);
    // The about panel in a call-out box pointing at the badge.
    void showAboutCallOut();
    // A new panel for this badge: a copy of its configuration, its format name and typeface.
    std::unique_ptr<Panel> makePanel();

    UpdateChecker& checker;
    const Config config;
    const juce::String formatName;
    juce::Typeface::Ptr typeface; // set by the owner; handed to the panel's font

    // The open overlay, if any; for the owner's tests.
    AboutOverlay* openOverlay() const noexcept { return overlay.get(); }

private:
    std::unique_ptr<AboutOverlay> overlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionBadge)
};
} // namespace wendmark::appkit
