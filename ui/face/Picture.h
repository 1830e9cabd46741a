#pragma once

#include "Markings.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp::face
{
// The picture of an amp face that the console shows behind its widgets. Each console edition
// derives its own and draws it in paintPicture; the base keeps that drawing in a cache at the
// screen's physical pixel scale, so an ordinary repaint only draws the cached image (and
// paintOver). It draws in the face's design space of 1672 × 941 units whatever its size on screen;
// the console places it at 0, 0 with exactly that size and scales the face as a whole. Owned by
// the console; message thread only.
class Picture : public juce::Component
{
public:
    static constexpr int designWidth = 1672;
    static constexpr int designHeight = 941;

    Picture() = default;
    ~Picture() override = default;

    // The colour of the lettering engraved on the picture.
    virtual juce::Colour inkColour() const { return juce::Colour (0xFFC9B8F5u); }
    // The whole picture in design units; scale is the target's pixels per unit.
    virtual void paintPicture (juce::Graphics& g, float scale) = 0;
    // Drawn into the cache right after paintPicture (never into a snapshot).
    virtual void paintLegends (juce::Graphics& g, float scale) { juce::ignoreUnused (g, scale); }
    // Drawn over the cache on every paint; never cached.
    virtual void paintOver (juce::Graphics& g) { juce::ignoreUnused (g); }
    // The part of the picture that shows the undo and redo state and the active slot.
    virtual juce::Rectangle<int> historyArea() const { return getLocalBounds(); }
    // Every state paintPicture and paintLegends draw from that may change while the face is open,
    // folded into one number: the cache is rebuilt whenever it changes.
    virtual int paintStamp() const { return 0; }

    void paint (juce::Graphics& g) override;

    // A new 3344 × 1882 image of paintPicture alone at scale 2 (no legends, nothing over it),
    // with paintingLive false; the cache is neither used nor changed.
    juce::Image snapshot();

    // The history state last shown; written and compared by the console only.
    bool shownCanUndo = false;
    bool shownCanRedo = false;
    int shownSlot = 0;

    // The lettering of the shown channel.
    Markings markings;

    // True only while paintPicture draws the on-screen cache.
    bool paintingLive = false;

    // The picture at cacheScale, made when cacheStamp was paintStamp(); null until the first paint.
    // The owner drops it (sets a null image) to have the next paint rebuild it.
    juce::Image cache;
    float cacheScale = 0.0f;
    int cacheStamp = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Picture)
};
} // namespace kestruneamp::face
