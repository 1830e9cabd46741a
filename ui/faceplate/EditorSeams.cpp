#include "EditorSeams.h"

#include "kit/FaceplateTypeface.h"
#include "kit/TrackedText.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

namespace kestruneamp
{
PlaceholderPanel::PlaceholderPanel (juce::String caption)
{
    setName (std::move (caption));
}

void PlaceholderPanel::paint (juce::Graphics& g) { paintCard (g, getLocalBounds().toFloat(), getName()); }

void PlaceholderPanel::paintCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption)
{
    area = area.reduced (0.5f);
    g.setColour (theme::panel);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (theme::hair2);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setColour (theme::txFaint);
    drawTrackedText (g, caption, setFaceplateFont (loadFaceplateTypeface(), 10.0f), juce::Justification::centred,
                     area.reduced (4.0f), 0.12f);
}

void PlaceholderPanel::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() && event.mouseWasClicked())
        clicked (event.getPosition());
}

CapturedBlockPanel::CapturedBlockPanel() : PlaceholderPanel ("AMP") {}

void CapturedBlockPanel::openTheater()
{
    theaterOpen = true;
    theaterCompanion = true;
    applyScopeResolution();
    resized();
    repaint();
}

void CapturedBlockPanel::closeTheater()
{
    theaterOpen = false;
    theaterCompanion = false;
    applyScopeResolution();
    resized();
    repaint();
}
} // namespace kestruneamp
