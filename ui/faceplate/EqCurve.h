#pragma once

#include "NightPanel.h"
#include "kit/DelayedCalls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kestruneamp
{
// The interactive picture of the amp EQ: a logarithmic frequency axis from 20 Hz to 20 kHz over the
// full width, a gain axis of ±15 dB, a grid with labels, an optional overlay under the response,
// the response curve and the bands as handles the mouse drags. It knows no parameters: every edit
// goes out through a callback and the owner writes the parameters and rebuilds the handles.
// Message thread only.
class EqCurve : public juce::Component
{
public:
    struct Handle
    {
        double hz = 1000.0;
        double db = 0.0; // 0 for a filter
        int kind = 0;    // 0 gain only, 1 filter, 2 free
        bool enabled = true;
        std::uint32_t colour = 0xffffffff;
    };

    struct Marker
    {
        double hz = 1000.0;
        std::uint32_t colour = 0xffffffff;
    };

    static constexpr int gainOnly = 0, filter = 1, free = 2;
    static constexpr int slopeStepPixels = 28;
    static constexpr int clickDelayMs = 400;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    // The handle under a point (the nearest within 11 px, a filter by its doubled horizontal
    // distance only; the first of equals), or -1.
    int handleAt (float px, float py) const noexcept;

    // The axes for the current size.
    float xOf (double hz) const noexcept;
    double hzAt (float x) const noexcept;
    float yOf (double db) const noexcept;
    double dbAt (float y) const noexcept;

    // What the single-click timer runs when it fires: the click counts only when no press or
    // double click came since (the count is unchanged) and the curve still shows.
    void confirmClick (int countAtRelease);

    std::function<void (int handle, double hz, double db)> onMove;
    std::function<void (int handle, bool begin)> onGesture;
    std::function<void (int handle, float deltaY)> onWheel;
    std::function<void (int handle, int steps)> onSlopeSteps;
    std::function<void (double hz)> onEmptyDoubleClick;
    std::function<void (int handle)> onHandleDoubleClick;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paintOverlay;
    std::function<void (juce::Point<int>)> onMenu; // a screen position
    std::function<void()> onClick;
    std::function<double (double)> response; // Hz -> dB, set by the owner
    juce::Array<Handle> handles;
    juce::Array<Marker> markers;

    // An owner that reports every change of the response through responseChanged sets this, and
    // the curve keeps its response samples between paints: the repaints for the spectra and the
    // hover then skip the response (a sum over up to 13 sections per pixel).
    bool keepsResponse = false;
    void responseChanged() noexcept { ++responseGeneration; }
    // How often the owner reported a change of the response.
    int responseChanges() const noexcept { return responseGeneration; }

    int hoveredHandle() const noexcept { return hover; }
    int draggedHandle() const noexcept { return dragged; }
    int clicks() const noexcept { return clickCount; }

private:
    bool placeLabel (juce::Graphics& g, const juce::String& text, double hz, const juce::Font& font,
                     juce::Array<juce::Rectangle<float>>& placed) const;

    // The response's y per pixel column, for the size and response generation it was taken at.
    const std::vector<float>& responseColumns (int n);

    nightpanel::PanelGround ground;
    std::vector<float> responseY;
    int responseGeneration = 0, sampledGeneration = -1, sampledWidth = -1, sampledHeight = -1;
    int hover = -1;
    int dragged = -1;
    bool clickPending = false;
    int clickCount = 0;
    float lastDragY = 0.0f;
    DelayedCalls clickWaits; // the single clicks' delays, dropped with the curve
};
} // namespace kestruneamp
