// Edition A's editor window: its size limits, the scale and the layout of its children, the size
// it opens at, follows present blocks with, and the full-screen button's fit.
#include "AmpEditor.h"

#include "EditorSize.h"
#include "kit/DisplayProvider.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp
{
namespace
{
bool present (const AmpProcessor& processor, const char* id)
{
    const auto* parameter = processor.parameter (id);
    return parameter == nullptr || parameter->getValue() > 0.5f;
}

// The cabinet block's minimum width: constant for the process, taken on first use.
int cabinetWidth()
{
    static const int width = CabinetBlock::minimumWidth();
    return width;
}
} // namespace

void AmpEditor::AspectRange::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                          const juce::Rectangle<int>& limits, bool isStretchingTop,
                                          bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    bounds = editorsize::keepAspect (bounds, minAspect, maxAspect, isStretchingTop, isStretchingLeft,
                                     isStretchingBottom, isStretchingRight);
}

int AmpEditor::logicalHeight() const
{
    return editorsize::logicalHeight ({ faceplate.bassLayout, faceplate.showAmp, faceplate.showDelay,
                                        faceplate.showReverb, faceplate.showCab, faceplate.fullHeight });
}

int AmpEditor::totalHeight() const { return editorsize::totalHeight (logicalHeight(), demoStripShown); }

int AmpEditor::minimumLogicalWidth (AmpProcessor& processor)
{
    const auto& product = processor.getProduct();
    if (product.chainKind == 1)
        return editorsize::bassMinimumWidth ({ present (processor, "octave_present"), present (processor, "filter_present"),
                                               present (processor, "chorus_present"), present (processor, "delay_present"),
                                               present (processor, "reverb_present") },
                                             cabinetWidth());
    return editorsize::otherMinimumWidth (product.guitarCompressor && present (processor, "comp_present"),
                                          product.guitarDrive && present (processor, "drive_present"));
}

int AmpEditor::maximumLogicalWidth() const { return editorsize::maximumWidth (totalHeight(), minWidth); }

void AmpEditor::updateLimits()
{
    const auto limits = editorsize::limitsFor (minWidth, maximumLogicalWidth(), totalHeight());
    sizeConstraint.minAspect = limits.minAspect;
    sizeConstraint.maxAspect = limits.maxAspect;
    sizeConstraint.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

void AmpEditor::setOpeningSize()
{
    std::optional<juce::Rectangle<int>> userArea;
    if (const auto main = displayProvider().mainDisplay())
        userArea = main->userArea;
    currentScale = editorsize::openingScale (userArea, paddedMinWidth, totalHeight());
    setSize (editorsize::rounded (static_cast<float> (paddedMinWidth) * currentScale),
             editorsize::rounded (static_cast<float> (totalHeight()) * currentScale));
}

void AmpEditor::fitToLayout()
{
    updateLimits();
    contentWidth = contentWidth < minWidth ? minWidth : std::min (contentWidth, maximumLogicalWidth());
    setSize (editorsize::rounded (static_cast<float> (contentWidth + 4) * currentScale),
             editorsize::rounded (static_cast<float> (totalHeight()) * currentScale));
}

void AmpEditor::onPresenceChanged()
{
    faceplate.resized();
    faceplate.repaint();

    minWidth = minimumLogicalWidth (processor);
    paddedMinWidth = minWidth + 4;
    updateLimits();
    const int next = contentWidth < minWidth ? minWidth : std::min (contentWidth, maximumLogicalWidth());
    if (next == contentWidth)
        return;
    contentWidth = next;
    setSize (editorsize::rounded (static_cast<float> (contentWidth + 4) * currentScale), getHeight());
}

void AmpEditor::toggleFitToScreen()
{
    auto* top = getTopLevelComponent();
    const auto onScreen = top->getScreenBounds();
    const auto displays = displayProvider().displays();
    if (displays.empty())
        return;

    // The display the window overlaps most; the later one on equal overlaps, so the last one
    // when it overlaps none.
    const DisplayArea* chosen = nullptr;
    juce::int64 chosenOverlap = -1;
    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (onScreen);
        const auto area = static_cast<juce::int64> (overlap.getWidth()) * overlap.getHeight();
        if (area >= chosenOverlap)
        {
            chosen = &display;
            chosenOverlap = area;
        }
    }

    const auto userArea = chosen->userArea;
    const auto fit = editorsize::screenFit (userArea, paddedMinWidth, maximumLogicalWidth() + 4, totalHeight());
    if (savedWidth > 0 && savedHeight > 0 && std::abs (getHeight() - fit.y) <= 1 && std::abs (getWidth() - fit.x) <= 1)
    {
        setSize (savedWidth, savedHeight);
        savedWidth = 0;
        savedHeight = 0;
    }
    else
    {
        savedWidth = getWidth();
        savedHeight = getHeight();
        setSize (fit.x, fit.y);
    }

    // The standalone application's window is centred on the display's free area.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
    {
        auto centre = userArea.getCentre().toFloat();
        if (window->isTransformed())
            centre = centre.transformedBy (window->getTransform().inverted());
        window->setCentrePosition (centre.roundToInt());
    }
}

void AmpEditor::resized()
{
    // A window without height has no scale; the size limits keep real windows far from it.
    if (getHeight() <= 0)
        return;

    const int total = totalHeight();
    const float s = static_cast<float> (getHeight()) / static_cast<float> (total);
    currentScale = s;
    const int width = std::max (minWidth, std::min (maximumLogicalWidth(),
                                                    editorsize::rounded (static_cast<float> (getWidth()) / s - 4.0f)));
    contentWidth = width;

    const int plate = logicalHeight() - editorsize::chromeHeight;
    const int column = std::max (plate - 16, 0);
    const auto transform = juce::AffineTransform::scale (s);
    const auto place = [&transform] (juce::Component& child, int x, int y, int w, int h) {
        child.setBounds (x, y, w, h);
        child.setTransform (transform);
    };

    place (chrome, 2, 2, width, 68);
    placeLayoutStrip (width);
    place (inColumn, 2, 84, 38, column);
    place (outColumn, width - 36, 84, 38, column);
    place (faceplate, 50, 70, width - 96, plate);
    place (tunerStrip, 14, plate + 80, (width - 34) / 2, 32);
    place (inRuler, 42, 84, 56, column);
    place (outRuler, width - 94, 84, 56, column);
    place (learnOverlay, width / 6 + 2, 130, 2 * width / 3, 330);
    place (footer, (width - 34) / 2 + 24, plate + 83, (width - 34) - (width - 34) / 2, 26);
    if (demoStripShown)
        place (demoStrip, 2, plate + 122, width, 26);
    demoStrip.setVisible (demoStripShown);
    place (setupPanel, 0, 0, width + 4, total);
    place (devicesPanel, 0, 0, width + 4, total);
}

void AmpEditor::placeLayoutStrip (int width)
{
    const int left = editorsize::stripLeft (chrome.brandMarkHeight());
    const auto button = chrome.setupButtonBounds();
    strip->leftInset = 0;
    strip->runEnd = button.getX() + std::max (button.getWidth() - 4, 0) - left + 4;
    if (strip->hasChecklistButton())
    {
        strip->checklistCentreX = button.getX() + button.getWidth() / 2 - left + 2;
        strip->runEnd = strip->checklistCentreX - 18;
    }
    strip->setBounds (left, 36, width - left + 2, 34);
    strip->setTransform (juce::AffineTransform::scale (currentScale));
}
} // namespace kestruneamp
