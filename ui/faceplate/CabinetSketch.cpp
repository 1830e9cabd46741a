// The drawn cabinet of the cabinet block: the box front with its drivers, horn and port, and a dot
// per microphone, drawn through the cabinet views' drawing interface.
#include "CabinetBlock.h"

#include "cabir/CabPicker.h"
#include "cabir/Look.h"
#include "cabir/Vocabulary.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
using Vocabulary = device::Cabinets::Vocabulary;

constexpr float dotDiameter = 10.0f;

const Vocabulary::Size& largestBox()
{
    static const auto size = device::Cabinets::bassVocabulary().maxBoxSize();
    return size;
}

std::uint32_t withAlpha (std::uint32_t argb, int alpha)
{
    return (argb & 0x00ffffffu) | (static_cast<std::uint32_t> (std::clamp (alpha, 0, 255)) << 24);
}

// The colour with its alpha scaled by k (capped at 255).
std::uint32_t scaledAlpha (std::uint32_t argb, float k)
{
    return withAlpha (argb, static_cast<int> (std::lround (static_cast<float> (argb >> 24) * k)));
}

struct Frame
{
    float cx, cy, s;
    float mapX (float x) const { return cx + s * x; }
    float mapY (float y) const { return cy - s * y; }
};

void fillCentred (cabir::ui::Graphics& g, float x, float y, float w, float h, float corner)
{
    g.fillRoundedRect (x - w / 2.0f, y - h / 2.0f, w, h, corner);
}

void drawCentred (cabir::ui::Graphics& g, float x, float y, float w, float h, float corner, float thickness)
{
    g.drawRoundedRect (x - w / 2.0f, y - h / 2.0f, w, h, corner, thickness);
}

void drawPort (cabir::ui::Graphics& g, const Frame& f, const Vocabulary::Box& box, std::int32_t back, std::int32_t ownBack)
{
    Vocabulary::Point at;
    if (back == -1 || back == ownBack)
    {
        if (! box.hasPort)
            return;
        at = box.port;
    }
    else if (back == 1)
        at = box.hasPort ? box.port : Vocabulary::Point { 0.0f, -box.height / 2.0f + 0.045f };
    else
        return;

    const float width = f.s * std::min ((box.width / 2.0f - std::abs (at.x)) * 2.0f - 0.04f, 0.2f);
    const float height = std::max (0.035f * f.s, 2.0f);
    g.setColour (0xff000000u);
    fillCentred (g, f.mapX (at.x), f.mapY (at.y), width, height, 1.0f);
}

void drawHorn (cabir::ui::Graphics& g, const Frame& f, const Vocabulary::Box& box, const cabir::ui::Palette& palette, bool hornOn)
{
    const std::uint32_t tint = hornOn ? withAlpha (palette.markB, 0xe6) : withAlpha (palette.textDim, 0x66);
    const float a = static_cast<float> (tint >> 24);
    const float s = f.s;
    const float fx = f.mapX (box.horn.x), fy = f.mapY (box.horn.y);
    const float gw = 0.12f * s, gh = 0.065f * s;
    const float m = std::min (std::max (0.01f * s, 0.7f), 1.2f);
    const auto faded = [tint, a] (float k) { return withAlpha (tint, static_cast<int> (std::lround (a * k))); };

    g.setColour (0x99000000u);
    fillCentred (g, fx, fy, gw, gh, 0.014f * s);
    g.setColour (faded (0.1f));
    fillCentred (g, fx, fy, std::max (gw - 2.0f * m, 0.0f), std::max (gh - 2.0f * m, 0.0f), 0.012f * s);
    const float mouthW = 0.075f * s, mouthH = 0.038f * s, mouthY = fy - 0.004f * s;
    g.setColour (0x73000000u);
    fillCentred (g, fx, mouthY, mouthW, mouthH, 0.009f * s);
    const float slotW = 0.03f * s, slotH = 0.016f * s, slotY = fy - 0.007f * s;
    g.setColour (0xff000000u);
    fillCentred (g, fx, slotY, slotW, slotH, 0.005f * s);
    g.setColour (faded (0.45f));
    drawCentred (g, fx, mouthY, mouthW, mouthH, 0.009f * s, 0.7f * m);
    g.setColour (faded (0.8f));
    drawCentred (g, fx, slotY, slotW, slotH, 0.005f * s, 0.7f * m);
    g.setColour (tint);
    drawCentred (g, fx, fy, gw, gh, 0.014f * s, m);
}
} // namespace

void CabinetBlock::Sketch::show (const cabir::State* description)
{
    model = {};
    drawnBoxIndex = -1;
    if (description == nullptr)
        return;
    drawnBoxIndex = device::Cabinets::bassVocabulary().boxIndex (description->box);
    model.micAPosition = { static_cast<float> (description->micA.x), static_cast<float> (description->micA.y) };
    model.micBPosition = { static_cast<float> (description->micB.x), static_cast<float> (description->micB.y) };
    model.micAOn = description->micA.on;
    model.micBOn = description->micB.on;
    model.hornOn = description->horn;
    model.back = description->back;
}

float CabinetBlock::Sketch::scaleFor (float width, float height)
{
    const float e = std::max (std::max (height - 14.0f, 0.0f) - 8.0f, 0.0f);
    return std::min (0.5f * width / largestBox().width, e / largestBox().height);
}

juce::Rectangle<float> CabinetBlock::Sketch::boxArea (float boxWidth, float boxHeight, float width, float height,
                                                      const std::vector<juce::Rectangle<float>>& keepClear)
{
    // Right-aligned 28 px from the right edge, the bottom 8 px above the bottom edge.
    float right = width - 28.0f;
    float bottom = 14.0f + std::max (std::max (height - 14.0f, 0.0f) - 8.0f, 0.0f);
    float s = scaleFor (width, height);
    const auto at = [&] { return juce::Rectangle<float> (right - s * boxWidth, bottom - s * boxHeight, s * boxWidth, s * boxHeight); };

    // It yields to the texts under it: one to its right moves it left; one to its left either
    // narrows it or lifts its bottom above the text, whichever keeps it larger.
    constexpr float gap = 4.0f;
    for (const auto& text : keepClear)
    {
        if (text.isEmpty() || ! at().intersects (text.expanded (gap)))
            continue;
        if (text.getCentreX() > at().getCentreX())
        {
            right = std::min (right, text.getX() - gap);
            s = std::clamp (right / std::max (boxWidth, 1e-6f), 0.0f, s);
            continue;
        }
        const float narrowed = std::max ((right - text.getRight() - gap) / std::max (boxWidth, 1e-6f), 0.0f);
        const float liftedBottom = text.getY() - gap;
        const float lifted = std::clamp (std::min ((liftedBottom - 14.0f) / largestBox().height, 0.5f * width / largestBox().width), 0.0f, s);
        if (lifted > narrowed)
        {
            bottom = liftedBottom;
            s = lifted;
        }
        else
            s = std::min (s, narrowed);
    }
    return at();
}

void CabinetBlock::Sketch::draw (cabir::ui::Graphics& g, const cabir::ui::Palette& palette, std::int32_t boxIndex,
                                 const Model& model, float width, float height, const std::vector<juce::Rectangle<float>>& keepClear)
{
    const auto& vocabulary = device::Cabinets::bassVocabulary();
    if (boxIndex < 0 || boxIndex >= static_cast<std::int32_t> (vocabulary.boxes.size()))
        return;
    const auto& box = vocabulary.boxes[static_cast<size_t> (boxIndex)];

    const auto area = boxArea (box.width, box.height, width, height, keepClear);
    const float s = box.width > 0.0f ? area.getWidth() / box.width : 0.0f;
    const float bw = area.getWidth(), bh = area.getHeight();
    const float ox = area.getX(), oy = area.getY();
    const Frame f { ox + bw / 2.0f, oy + bh / 2.0f, s };
    const float corner = box.family == 1 ? 4.0f : 2.0f;

    g.setColour (scaledAlpha (palette.body, 0.55f));
    g.fillRoundedRect (ox, oy, bw, bh, corner);
    const float inset = std::max (0.025f * s, 1.5f);
    g.setColour (scaledAlpha (palette.baffle, 0.55f));
    g.fillRoundedRect (ox + inset, oy + inset, std::max (bw - 2.0f * inset, 0.0f), std::max (bh - 2.0f * inset, 0.0f), 1.5f);
    g.setColour (palette.accentLine);
    g.drawRoundedRect (ox, oy, bw, bh, corner, 1.0f);

    drawPort (g, f, box, model.back, vocabulary.ownBack (box));

    const float r = s * box.driverRadius;
    g.setColour (withAlpha (palette.accent, 0xd9));
    for (const auto& driver : box.drivers)
    {
        const float dx = f.mapX (driver.x), dy = f.mapY (driver.y);
        g.drawEllipse (dx - r, dy - r, 2.0f * r, 2.0f * r, 1.0f);
        g.drawEllipse (dx - r / 4.0f, dy - r / 4.0f, r / 2.0f, r / 2.0f, 0.8f);
    }

    if (box.hasHorn)
        drawHorn (g, f, box, palette, model.hornOn);

    const auto first = box.drivers.empty() ? Vocabulary::Point {} : box.drivers.front();
    const float dx = f.mapX (first.x), dy = f.mapY (first.y);
    const auto dot = [&] (juce::Point<float> at, std::uint32_t colour) {
        g.setColour (colour);
        g.fillEllipse (dx + r * at.x - dotDiameter / 2.0f, dy - r * at.y - dotDiameter / 2.0f, dotDiameter, dotDiameter);
    };
    // A is drawn last, so it lies on top of B.
    if (model.micBOn)
        dot (model.micBPosition, palette.markB);
    if (model.micAOn)
        dot (model.micAPosition, palette.markA);
}

void CabinetBlock::Sketch::paint (juce::Graphics& g)
{
    auto& uiLook = cabir::ui::Look::get();
    static_cast<cabir::ui::Palette&> (uiLook) = static_cast<const cabir::ui::Palette&> (cabir::Look::get());

    g.beginTransparencyLayer (0.85f);
    cabir::CabPicker::Drawn drawn (g);
    draw (drawn, uiLook, drawnBoxIndex, model, static_cast<float> (getWidth()), static_cast<float> (getHeight()),
          keepClear ? keepClear() : std::vector<juce::Rectangle<float>> {});
    g.endTransparencyLayer();
}
} // namespace kestruneamp
