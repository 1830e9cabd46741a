#include "LetteringRecorder.h"

#include <cmath>

namespace kestrune::testing
{
LetteringRecorder::LetteringRecorder (juce::Rectangle<float> area) : whole (area)
{
    state.clip = whole;
}

std::vector<LetteringRecorder::Text> LetteringRecorder::textsOf (juce::Component& component)
{
    LetteringRecorder recorder (component.getLocalBounds().toFloat());
    recorder.startPainting (&component, {}, component.getLocalBounds().toFloat());
    juce::Graphics g (recorder);
    component.paint (g);
    component.paintOverChildren (g);
    return recorder.texts;
}

float LetteringRecorder::widthOf (const Text& text)
{
    if (text.text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (text.font, text.text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

void LetteringRecorder::startPainting (const juce::Component* component, const juce::AffineTransform& toContext, juce::Rectangle<float> clip)
{
    owner = component;
    saved.clear();
    state = { toContext, clip.getIntersection (whole), juce::Font() };
}

void LetteringRecorder::textSet (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                                 juce::Justification justification)
{
    texts.push_back ({ text, font, box, justification, state.transform, state.clip, owner });
}

void LetteringRecorder::setOrigin (juce::Point<int> origin)
{
    state.transform = juce::AffineTransform::translation (origin.toFloat()).followedBy (state.transform);
}

void LetteringRecorder::addTransform (const juce::AffineTransform& transform)
{
    state.transform = transform.followedBy (state.transform);
}

float LetteringRecorder::getPhysicalPixelScaleFactor()
{
    // As the software renderer takes it: the square root of the area a unit square covers.
    const auto& t = state.transform;
    return std::sqrt (std::abs (t.getDeterminant()));
}

void LetteringRecorder::clipTo (juce::Rectangle<float> local)
{
    state.clip = state.clip.getIntersection (local.transformedBy (state.transform));
}

bool LetteringRecorder::clipToRectangle (const juce::Rectangle<int>& area)
{
    clipTo (area.toFloat());
    return ! isClipEmpty();
}

bool LetteringRecorder::clipToRectangleList (const juce::RectangleList<int>& areas)
{
    clipTo (areas.getBounds().toFloat());
    return ! isClipEmpty();
}

void LetteringRecorder::clipToPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    clipTo (path.getBoundsTransformed (transform));
}

void LetteringRecorder::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform)
{
    clipTo (image.getBounds().toFloat().transformedBy (transform));
}

bool LetteringRecorder::clipRegionIntersects (const juce::Rectangle<int>& area)
{
    return state.clip.intersects (area.toFloat().transformedBy (state.transform));
}

juce::Rectangle<int> LetteringRecorder::getClipBounds() const
{
    return state.clip.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

bool LetteringRecorder::isClipEmpty() const
{
    return state.clip.isEmpty();
}

void LetteringRecorder::saveState()
{
    saved.push_back (state);
}

void LetteringRecorder::restoreState()
{
    if (saved.empty())
        return;
    state = saved.back();
    saved.pop_back();
}

void LetteringRecorder::mark (juce::Rectangle<float> local, const juce::AffineTransform& transform, bool visible)
{
    const auto ink = local.transformedBy (transform.followedBy (state.transform)).getIntersection (state.clip);
    if (visible && ! ink.isEmpty())
        marks.push_back ({ ink, owner });
}

void LetteringRecorder::setFill (const juce::FillType& fill)
{
    state.invisible = fill.isInvisible();
}

void LetteringRecorder::setOpacity (float opacity)
{
    state.opacity = opacity;
}

void LetteringRecorder::fillRect (const juce::Rectangle<int>& area, bool)
{
    mark (area.toFloat(), {}, ! state.invisible && state.opacity > 0.0f);
}

void LetteringRecorder::fillRect (const juce::Rectangle<float>& area)
{
    mark (area, {}, ! state.invisible && state.opacity > 0.0f);
}

void LetteringRecorder::fillRectList (const juce::RectangleList<float>& areas)
{
    mark (areas.getBounds(), {}, ! state.invisible && state.opacity > 0.0f);
}

void LetteringRecorder::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    mark (path.getBounds(), transform, ! state.invisible && state.opacity > 0.0f);
}

void LetteringRecorder::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    mark (image.getBounds().toFloat(), transform, state.opacity > 0.0f);
}

void LetteringRecorder::drawLine (const juce::Line<float>& line)
{
    mark ({ line.getStart(), line.getEnd() }, {}, ! state.invisible && state.opacity > 0.0f);
}

void LetteringRecorder::setFont (const juce::Font& font)
{
    state.font = font;
}

const juce::Font& LetteringRecorder::getFont()
{
    return state.font;
}

void LetteringRecorder::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    juce::Path outline;
    const auto& font = state.font;
    if (! font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline) || outline.isEmpty())
        return;
    const auto placed = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                            .followedBy (transform)
                            .followedBy (state.transform);
    const auto ink = outline.getBoundsTransformed (placed);
    if (ink.intersects (state.clip))
        glyphs.push_back ({ ink, owner });
}
} // namespace kestrune::testing
