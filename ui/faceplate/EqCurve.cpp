#include "EqCurve.h"

#include "NightPanel.h"
#include "kit/FaceplateTypeface.h"
#include "kit/PopupClick.h"
#include "kit/TrackedText.h"

#include <cmath>
#include <tuple>

namespace kestruneamp
{
namespace
{
using namespace nightpanel;
constexpr float labelTracking = 0.08f;
constexpr float hitLimit = 121.0f; // 11 px squared
} // namespace

float EqCurve::xOf (double hz) const noexcept
{
    return static_cast<float> (std::log (hz / 20.0) / std::log (1000.0) * getWidth());
}

double EqCurve::hzAt (float x) const noexcept
{
    const double t = x / std::max (getWidth(), 1);
    return t < 0.0 ? 20.0 : 20.0 * std::pow (1000.0, std::min (t, 1.0));
}

float EqCurve::yOf (double db) const noexcept
{
    const double h = getHeight();
    return static_cast<float> (h / 2.0 - db / 15.0 * (h / 2.0 - 6.0));
}

double EqCurve::dbAt (float y) const noexcept
{
    const double h = getHeight();
    return (h / 2.0 - y) / std::max (h / 2.0 - 6.0, 1.0) * 15.0;
}

int EqCurve::handleAt (float px, float py) const noexcept
{
    int best = -1;
    float bestD = hitLimit;
    for (int i = 0; i < handles.size(); ++i)
    {
        const auto& h = handles.getReference (i);
        if (! h.enabled)
            continue;
        const float dx = px - xOf (h.hz);
        const float dy = py - yOf (h.db);
        const float d = h.kind == filter ? 4.0f * dx * dx : dx * dx + dy * dy;
        if (d < bestD)
        {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void EqCurve::mouseMove (const juce::MouseEvent& e)
{
    const int h = handleAt (e.position.x, e.position.y);
    if (h == hover)
        return;
    hover = h;
    setMouseCursor (h >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void EqCurve::mouseExit (const juce::MouseEvent&)
{
    if (hover < 0)
        return;
    hover = -1;
    repaint();
}

void EqCurve::mouseDown (const juce::MouseEvent& e)
{
    ++clickCount;
    if (isPopupClick (e))
    {
        dragged = -1;
        clickPending = false;
        if (onMenu)
            onMenu (localPointToGlobal (e.getPosition()));
        return;
    }

    dragged = handleAt (e.position.x, e.position.y);
    lastDragY = e.position.y;
    if (dragged < 0)
        clickPending = e.getNumberOfClicks() == 1;
    else
    {
        clickPending = false;
        if (onGesture)
            onGesture (dragged, true);
    }
}

void EqCurve::mouseDrag (const juce::MouseEvent& e)
{
    if (dragged < 0 || dragged >= handles.size() || ! onMove)
        return;

    const auto h = handles[dragged];
    switch (h.kind)
    {
        case gainOnly:
            onMove (dragged, h.hz, dbAt (e.position.y));
            break;
        case filter:
        {
            const double f = hzAt (e.position.x);
            if (onSlopeSteps)
            {
                const int n = static_cast<int> ((e.position.y - lastDragY) / slopeStepPixels);
                if (n != 0)
                {
                    lastDragY += static_cast<float> (slopeStepPixels * n);
                    onSlopeSteps (dragged, n);
                }
            }
            // The slope step may have rebuilt the handles; the gain stays what the press saw.
            if (onMove)
                onMove (dragged, f, h.db);
            break;
        }
        default:
            onMove (dragged, hzAt (e.position.x), dbAt (e.position.y));
            break;
    }
}

void EqCurve::mouseUp (const juce::MouseEvent& e)
{
    if (dragged >= 0 && onGesture)
        onGesture (dragged, false);

    const bool single = clickPending && dragged < 0 && ! e.mouseWasDraggedSinceMouseDown()
                        && e.getNumberOfClicks() == 1 && ! isPopupClick (e);
    dragged = -1;
    clickPending = false;
    if (! single || ! onClick)
        return;

    clickWaits.after (clickDelayMs, [this, count = clickCount] { confirmClick (count); });
}

void EqCurve::confirmClick (int countAtRelease)
{
    // Shown means visible up to a parentless top; a window peer is not asked for, so a curve
    // painted off screen still takes its click.
    bool shown = true;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        shown = shown && c->isVisible();
    if (countAtRelease == clickCount && shown && onClick)
        onClick();
}

void EqCurve::mouseDoubleClick (const juce::MouseEvent& e)
{
    ++clickCount;
    const int h = handleAt (e.position.x, e.position.y);
    if (h < 0)
    {
        if (onEmptyDoubleClick)
            onEmptyDoubleClick (hzAt (e.position.x));
    }
    else if (onHandleDoubleClick)
        onHandleDoubleClick (h);
}

void EqCurve::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! onWheel)
        return;
    const int h = handleAt (e.position.x, e.position.y);
    if (h >= 0)
        onWheel (h, wheel.deltaY);
}

const std::vector<float>& EqCurve::responseColumns (int n)
{
    if (keepsResponse && sampledGeneration == responseGeneration && sampledWidth == getWidth()
        && sampledHeight == getHeight() && static_cast<int> (responseY.size()) == n)
        return responseY;
    responseY.resize (static_cast<std::size_t> (n));
    responseY[0] = yOf (response (20.0));
    for (int j = 1; j < n; ++j)
        responseY[static_cast<std::size_t> (j)] = yOf (response (hzAt (static_cast<float> (j))));
    sampledGeneration = responseGeneration;
    sampledWidth = getWidth();
    sampledHeight = getHeight();
    return responseY;
}

bool EqCurve::placeLabel (juce::Graphics& g, const juce::String& text, double hz, const juce::Font& font,
                          juce::Array<juce::Rectangle<float>>& placed) const
{
    const float w = trackedTextWidth (text, font, labelTracking) + 2.0f;
    const float x = hz <= 20.0 ? 6.0f : hz >= 20000.0 ? static_cast<float> (getWidth()) - 6.0f - w
                                                      : xOf (hz) - w / 2.0f;
    const juce::Rectangle<float> box (x, static_cast<float> (getHeight()) - 18.0f, w, 13.0f);
    const auto widened = box.withX (x - 5.0f).withWidth (w + 10.0f);
    for (const auto& other : placed)
        if (widened.intersects (other))
            return false;
    drawTrackedText (g, text, font, juce::Justification::centred, box, labelTracking);
    placed.add (box);
    return true;
}

void EqCurve::paint (juce::Graphics& g)
{
    const int wi = getWidth(), hi = getHeight();
    const auto W = static_cast<float> (wi), H = static_cast<float> (hi);
    const float y0 = H / 2.0f, m = H / 2.0f - 6.0f;

    const auto shape = ground.draw (g, W, H, true);

    for (double decade : { 10.0, 100.0, 1000.0, 10000.0 })
        for (int k = 1; k <= 9; ++k)
        {
            const double f = k * decade;
            if (f < 20.0 || f > 20000.0)
                continue;
            const bool major = k == 1 || k == 2 || k == 5;
            g.setColour (violet.withAlpha (static_cast<juce::uint8> (major ? 0x33 : 0x12)));
            g.fillRect (xOf (f), 4.0f, 1.0f, H - 8.0f);
        }

    g.setColour (violetWash);
    for (float step : { -0.8f, -0.4f, 0.4f, 0.8f })
        g.fillRect (4.0f, y0 + step * m, W - 8.0f, 1.0f);
    g.setColour (lavender.withAlpha (static_cast<juce::uint8> (0x0d)));
    g.fillRect (4.0f, y0 - 2.5f, W - 8.0f, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillRect (4.0f, y0, W - 8.0f, 1.0f);

    const auto font = setFaceplateFont (loadFaceplateTypeface(), 12.0f);
    g.setColour (dimGrey);
    juce::Array<juce::Rectangle<float>> placed;
    struct Label
    {
        const char* text;
        double hz;
    };
    for (const auto& l : { Label { "20", 20.0 }, Label { "20K", 20000.0 }, Label { "50", 50.0 }, Label { "100", 100.0 },
                           Label { "200", 200.0 }, Label { "500", 500.0 }, Label { "1K", 1000.0 }, Label { "2K", 2000.0 },
                           Label { "5K", 5000.0 }, Label { "10K", 10000.0 } })
        placeLabel (g, l.text, l.hz, font, placed);

    for (const auto& [share, up, down] : { std::tuple { 0.4f, "+6", "-6" }, std::tuple { 0.8f, "+12", "-12" } })
    {
        if (y0 - share * m + 2.0f < 26.0f || y0 + share * m - 2.0f > H - 20.0f)
            continue;
        const auto left = juce::Justification::centredLeft;
        drawTrackedText (g, up, font, left, { 6.0f, y0 - share * m + 2.0f, 40.0f, 13.0f }, labelTracking);
        drawTrackedText (g, down, font, left, { 6.0f, y0 + share * m - 15.0f, 40.0f, 13.0f }, labelTracking);
    }

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (shape);
        if (paintOverlay)
            paintOverlay (g, { 0.0f, 0.0f, W, H });

        if (response)
        {
            const int n = wi < 3 ? 2 : wi;
            const auto& ys = responseColumns (n);
            juce::Path line, area;
            line.startNewSubPath (0.0f, ys[0]);
            area.startNewSubPath (0.0f, y0);
            area.lineTo (0.0f, ys[0]);
            for (int j = 1; j < n; ++j)
            {
                const auto x = static_cast<float> (j);
                line.lineTo (x, ys[static_cast<std::size_t> (j)]);
                area.lineTo (x, ys[static_cast<std::size_t> (j)]);
            }
            area.lineTo (W, y0);
            area.closeSubPath();

            {
                juce::Graphics::ScopedSaveState half (g);
                g.reduceClipRegion (juce::Rectangle<float> (0.0f, 0.0f, W, y0).toNearestInt());
                g.setGradientFill (juce::ColourGradient (violet.withAlpha (0.0f), 0.0f, 0.0f,
                                                         violet.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, y0, false));
                g.fillPath (area);
            }
            {
                juce::Graphics::ScopedSaveState half (g);
                g.reduceClipRegion (juce::Rectangle<float> (0.0f, y0, W, H - y0).toNearestInt());
                g.setGradientFill (juce::ColourGradient (violet.withAlpha (0.0f), 0.0f, H,
                                                         violet.withAlpha (static_cast<juce::uint8> (0x66)), 0.0f, y0, false));
                g.fillPath (area);
            }

            const juce::PathStrokeType wide (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            const juce::PathStrokeType mid (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            const juce::PathStrokeType thin (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            g.setColour (orange.withAlpha (static_cast<juce::uint8> (0x1f)));
            g.strokePath (line, wide);
            g.setColour (orange.withAlpha (static_cast<juce::uint8> (0x38)));
            g.strokePath (line, mid);
            g.setColour (orange);
            g.strokePath (line, thin);
        }
    }

    g.setColour (violetRule);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (W - 1.0f, 0.0f), std::max (H - 1.0f, 0.0f), cornerRadius, 1.0f);

    for (int i = 0; i < handles.size(); ++i)
    {
        const auto& h = handles.getReference (i);
        if (! h.enabled)
            continue;
        const bool lit = i == hover || i == dragged;
        const juce::Colour colour (h.colour);
        const float x = xOf (h.hz);
        if (h.kind == filter)
        {
            const juce::Line<float> rule (x, 2.0f, x, H - 2.0f);
            if (rule.getLength() < 0.1f)
                continue;
            const float dashes[] = { 5.0f, 4.0f };
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (lit ? 255 : 166)));
            g.drawDashedLine (rule, dashes, 2, lit ? 2.2f : 1.4f);
        }
        else
        {
            const float r = lit ? 6.25f : 5.0f;
            const juce::Rectangle<float> dot (x - r, yOf (h.db) - r, 2.0f * r, 2.0f * r);
            g.setColour (nightBlack);
            g.fillEllipse (dot);
            g.setColour (lit ? brightened (colour, 0.4f) : colour);
            g.drawEllipse (dot, 1.6f);
        }
    }

    for (const auto& mk : markers)
    {
        const float x = xOf (mk.hz);
        const float y = yOf (response ? response (mk.hz) : 0.0);
        g.setColour (nightBlack);
        g.fillEllipse (x - 4.2f, y - 4.2f, 8.4f, 8.4f);
        g.setColour (juce::Colour (mk.colour));
        g.fillEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
    }
}
} // namespace kestruneamp
