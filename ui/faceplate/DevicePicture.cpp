// The device scope's DEVICE and PHOTO views: circuit symbols, plate lines and the device photo laid
// out for the size at hand, and the photo read from its pack.

#include "DevicePicture.h"
#include "DeviceScope.h"

#include "kit/FaceplateTypeface.h"
#include "kit/ImageFromWebp.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
const juce::Colour lilacWhite (0xffece9f6u);
const juce::Colour greyLavender (0xffa6a2bdu);
constexpr float gap = 14.0f;
} // namespace

juce::Image devicePhoto (const device::DeviceLibrary::Pack& pack)
{
    const auto name = juce::String (pack.rig.picture).trim();
    if (name.isEmpty())
        return {};
    const auto bytes = device::DeviceLibrary::readPackFile (pack, name);
    if (bytes.isEmpty())
        return {};
    return imageFromPicture (bytes.getData(), bytes.getSize());
}

int DeviceScope::symbolCount() const
{
    int g = 0;
    for (const auto& part : circuit)
        if (part.kind != noCircuitKind && part.count > 0)
            g += part.count;
    return std::min (g, maxSymbols);
}

juce::StringArray DeviceScope::plateLines() const
{
    auto lines = headingLines;
    if (! factLines.isEmpty())
    {
        lines.add ({});
        lines.addArray (factLines);
    }
    return lines;
}

float DeviceScope::blockHeight (float allowance, int lines) const
{
    return (symbolCount() > 0 ? allowance : 0.0f) + (lines > 0 ? 22.0f + 17.0f * static_cast<float> (lines - 1) : 0.0f);
}

float DeviceScope::symbolColumnWidth (float w, float h) const
{
    juce::ignoreUnused (w);
    if (circuit.empty())
        return 0.0f;
    const auto entries = static_cast<float> (circuit.size());
    const float limit = h < blockHeight (56.0f, plateLines().size()) ? 23.0f : 46.0f;
    const float s = std::min (0.8f * h / entries, limit);
    return s < 9.0f ? 23.0f : s + gap;
}

bool DeviceScope::showsPhotoToo (float w, float h) const
{
    if (! photoImage.isValid())
        return h >= 200.0f;
    const float pw = photoImage.getHeight() < 1 ? h : static_cast<float> (photoImage.getWidth()) * h / static_cast<float> (photoImage.getHeight());
    if (w - pw - gap - symbolColumnWidth (w, h) >= 150.0f && h >= blockHeight (26.0f, headingLines.size()))
        return true;
    return h >= blockHeight (56.0f, plateLines().size()) + gap + 120.0f;
}

float DeviceScope::fittedHeight (const juce::String& text, float height, float tracking, float minimum, float width)
{
    const float tw = trackedTextWidth (text, setFaceplateFont (loadFaceplateTypeface(), height), tracking);
    return tw > width && tw > 0.0f ? std::max (height * width / tw, minimum) : height;
}

void DeviceScope::drawLines (juce::Graphics& g, const juce::StringArray& lines, juce::Rectangle<float> box)
{
    if (lines.isEmpty())
        return;
    const auto typeface = loadFaceplateTypeface();
    for (int i = 0; i < lines.size(); ++i)
    {
        const bool first = i == 0;
        const float tracking = first ? 0.06f : 0.04f;
        const float height = fittedHeight (lines[i], first ? 15.0f : 12.0f, tracking, first ? 11.0f : 9.0f, box.getWidth());
        const auto row = box.removeFromTop (std::min (box.getHeight(), first ? 22.0f : 17.0f));
        g.setColour (first ? lilacWhite : greyLavender);
        drawTrackedText (g, lines[i], setFaceplateFont (typeface, height), juce::Justification::centred, row, tracking);
    }
}

void DeviceScope::drawSymbols (juce::Graphics& g, juce::Point<float> start, bool row, float size, float across, float limit)
{
    // The slots follow the circuit order, each entry's symbol repeated count times; the last slot
    // is cut to what is left of the limit.
    for (const auto& part : circuit)
    {
        if (part.kind == noCircuitKind)
            continue;
        const auto* symbol = circuitSymbolOf (part.kind);
        for (int k = 0; k < part.count && symbolsDrawn < maxSymbols; ++k)
        {
            const float along = size * static_cast<float> (symbolsDrawn);
            const float length = std::min (size, limit - along);
            if (length <= 0.0f)
                return;
            const auto slot = row ? juce::Rectangle<float> (start.x + along, start.y, length, across)
                                  : juce::Rectangle<float> (start.x, start.y + along, across, length);
            symbolSlots[static_cast<std::size_t> (symbolsDrawn++)] = slot;
            if (symbol != nullptr)
                drawCircuitSymbol (g, symbol->name, symbol->colour, slot.reduced (0.12f * size));
        }
    }
}

void DeviceScope::drawPlate (juce::Graphics& g, bool compact, juce::Rectangle<float> box)
{
    const int count = symbolCount();
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    if (compact)
    {
        if (count == 0)
        {
            drawLines (g, headingLines, box);
            return;
        }
        const float s = std::clamp (0.5f * w / static_cast<float> (count), 9.0f, 23.0f);
        drawSymbols (g, { x, y + 6.0f - s / 2.0f }, true, s, s, w);
        const float top = y + 9.0f + s / 2.0f;
        drawLines (g, headingLines, { x, top, w, std::max (y + h - top, 0.0f) });
        return;
    }

    const auto lines = plateLines();
    const float bh = std::min (blockHeight (56.0f, lines.size()), h);
    float top = y + (h - bh) / 2.0f, rest = bh;
    if (count > 0)
    {
        const float s = std::clamp (0.8f * w / static_cast<float> (count), 9.0f, 46.0f);
        drawSymbols (g, { x + (w - static_cast<float> (count) * s) / 2.0f, top }, true, s, s, static_cast<float> (count) * s);
        const float m = std::min (bh, s);
        const float below = m + std::min (bh - m, 10.0f);
        top += below;
        rest -= below;
    }
    drawLines (g, lines, { x, top, w, std::max (rest, 0.0f) });
}

void DeviceScope::drawPhoto (juce::Graphics& g, juce::Rectangle<float> box)
{
    if (! photoImage.isValid() || box.getWidth() < 4.0f || box.getHeight() < 4.0f)
        return;
    if (scaledFrom != photoImage)
    {
        scaledPhoto = {};
        scaledFrom = photoImage;
    }
    const auto pw = static_cast<float> (photoImage.getWidth()), ph = static_cast<float> (photoImage.getHeight());
    const float scale = std::min (box.getWidth() / pw, box.getHeight() / ph);
    const float dw = pw * scale, dh = ph * scale;
    const float fx = box.getCentreX() - dw / 2.0f, fy = box.getCentreY() - dh / 2.0f;
    const float p = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f, 4.0f);
    const int tw = std::max (static_cast<int> (std::lround (dw * p)), 1);
    if (tw < photoImage.getWidth())
    {
        const int th = std::max (static_cast<int> (std::lround (dh * p)), 1);
        if (scaledPhoto.getWidth() != tw || scaledPhoto.getHeight() != th)
            scaledPhoto = photoImage.rescaled (tw, th, juce::Graphics::highResamplingQuality);
        // At one pixel per point the copy lands on whole pixels: copied, not resampled again.
        if (p == 1.0f)
            g.drawImageAt (scaledPhoto, juce::roundToInt (fx), juce::roundToInt (fy));
        else
            g.drawImageTransformed (scaledPhoto, juce::AffineTransform::scale (1.0f / p).translated (fx, fy));
        return;
    }
    g.drawImage (photoImage, { fx, fy, dw, dh });
}

void DeviceScope::paintDevice (juce::Graphics& g, juce::Rectangle<float> inner)
{
    symbolsDrawn = 0;
    const float W = inner.getWidth(), H = inner.getHeight();
    if (! showsPhotoToo (W, H))
    {
        if (mode == photo)
            drawPhoto (g, inner);
        else
            drawPlate (g, true, inner);
        return;
    }
    if (! photoImage.isValid())
    {
        drawPlate (g, false, inner);
        return;
    }

    const auto lines = plateLines();
    const float pw = photoImage.getHeight() < 1 ? H : static_cast<float> (photoImage.getWidth()) * H / static_cast<float> (photoImage.getHeight());
    const float rest = W - pw - gap;
    const float column = symbolColumnWidth (W, H);
    if (rest - column < 150.0f)
    {
        const float ph = std::min (blockHeight (56.0f, lines.size()), H);
        drawPlate (g, false, { inner.getX(), inner.getBottom() - ph, W, ph });
        drawPhoto (g, { inner.getX(), inner.getY(), W, std::max (H - ph - gap, 0.0f) });
        return;
    }

    // Side by side: the photo at full height, the symbol column, then the text column.
    const bool roomForFacts = blockHeight (56.0f, lines.size()) <= H;
    const auto& shown = roomForFacts ? lines : headingLines;
    const float cw = gap + pw + column + std::min (320.0f, rest - column);
    const float x0 = inner.getX() + (W - cw) / 2.0f, y0 = inner.getY();
    const float photoWidth = std::min (cw, pw);
    drawPhoto (g, { x0, y0, photoWidth, H });
    const float afterPhoto = std::min (cw - pw, gap);
    float x = x0 + photoWidth + afterPhoto;
    float room = cw - photoWidth - afterPhoto;
    const int count = symbolCount();
    if (count > 0)
    {
        const float fit = std::min (0.8f * H / static_cast<float> (count), roomForFacts ? 46.0f : 23.0f);
        const float s = fit < 9.0f ? 9.0f : fit;
        const float top = y0 + (H - static_cast<float> (count) * s) / 2.0f;
        const float columnWidth = std::min (room, s);
        drawSymbols (g, { x, top }, false, s, columnWidth, static_cast<float> (count) * s);
        const float after = std::max (std::min (room - s, gap), 0.0f);
        x += columnWidth + after;
        room -= columnWidth + after;
    }
    const float lh = std::min (22.0f + 17.0f * static_cast<float> (std::max (shown.size() - 1, 0)), H);
    drawLines (g, shown, { x, y0 + (H - lh) / 2.0f, std::max (room, 0.0f), lh });
}
} // namespace kestruneamp
