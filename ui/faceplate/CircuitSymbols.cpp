#include "CircuitSymbols.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kestruneamp
{
namespace
{
struct Design
{
    const char* name;
    std::uint32_t colour;
    const char* outlines[3];
};

// The drawings, each in a 100 x 100 box; leads may reach a little outside it.
constexpr Design designs[8] = {
    { "tube",
      0xfff2c793,
      { "M 91 50 A 41 41 0 1 1 9 50 A 41 41 0 1 1 91 50 Z",
        "M 34 30 L 66 30 M 50 30 L 50 3 M 36 66 L 41 72 L 59 72 L 64 66 M 50 72 L 50 97",
        "M 3 50 L 26 50 M 32 50 L 38 50 M 44 50 L 50 50 M 56 50 L 62 50 M 68 50 L 72 50" } },
    { "bjt",
      0xffc3dbf6,
      { "M 91 50 A 41 41 0 1 1 9 50 A 41 41 0 1 1 91 50 Z", "M 40 30 L 40 70 M 3 50 L 40 50",
        "M 40 40 L 64 24 L 64 3 M 40 60 L 64 76 L 64 97 M 49 71 L 58 72 L 54 64" } },
    { "fet",
      0xffc3edcf,
      { "M 91 50 A 41 41 0 1 1 9 50 A 41 41 0 1 1 91 50 Z", "M 36 30 L 36 70 M 3 62 L 36 62 M 26 56 L 34 62 L 26 68",
        "M 44 28 L 44 72 M 44 34 L 66 34 L 66 3 M 44 66 L 66 66 L 66 97" } },
    { "dsp",
      0xfff2b8b4,
      { "M 28 20 L 72 20 Q 80 20 80 28 L 80 72 Q 80 80 72 80 L 28 80 Q 20 80 20 72 L 20 28 Q 20 20 28 20 Z",
        "M 8 34 L 20 34 M 8 50 L 20 50 M 8 66 L 20 66 M 80 34 L 92 34 M 80 50 L 92 50 M 80 66 L 92 66",
        "M 38 32 A 4 4 0 1 1 30 32 A 4 4 0 1 1 38 32 Z" } },
    { "diode", 0xffeef0f4, { "M 34 28 L 34 72 L 64 50 Z", "M 66 28 L 66 72", "M 4 50 L 34 50 M 66 50 L 96 50" } },
    { "ic",
      0xfff2b8e0,
      { "M 28 18 L 28 82 L 82 50 Z", "M 4 36 L 28 36 M 4 64 L 20 64 M 82 50 L 97 50",
        "M 28 64 A 4 4 0 1 1 20 64 A 4 4 0 1 1 28 64 Z" } },
    { "transformer",
      0xffbdeee9,
      { "M 24 3 L 24 14 A 12 12 0 0 1 24 38 A 12 12 0 0 1 24 62 A 12 12 0 0 1 24 86 L 24 97",
        "M 76 3 L 76 14 A 12 12 0 0 0 76 38 A 12 12 0 0 0 76 62 A 12 12 0 0 0 76 86 L 76 97", "M 45 12 L 45 88 M 55 12 L 55 88" } },
    { "tape",
      0xffdcccff,
      { "M 91 50 A 41 41 0 1 1 9 50 A 41 41 0 1 1 91 50 Z M 50 91 L 98 91",
        "M 57 30 A 7 7 0 1 1 43 30 A 7 7 0 1 1 57 30 Z M 74 60 A 7 7 0 1 1 60 60 A 7 7 0 1 1 74 60 Z "
        "M 40 60 A 7 7 0 1 1 26 60 A 7 7 0 1 1 40 60 Z",
        "M 46 50 L 54 50 M 50 46 L 50 54" } },
};

// The outline read by the framework's SVG reader from a document holding only this path.
juce::Path outlineOf (const char* data)
{
    const juce::String svg = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"") + data + "\"/></svg>";
    const auto xml = juce::parseXML (svg);
    if (xml == nullptr)
        return {};
    const auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable == nullptr)
        return {};
    const juce::DrawablePath* only = nullptr;
    int paths = 0;
    std::function<void (const juce::Component&)> collect = [&] (const juce::Component& c) {
        if (const auto* p = dynamic_cast<const juce::DrawablePath*> (&c))
        {
            ++paths;
            only = p;
        }
        for (const auto* child : c.getChildren())
            collect (*child);
    };
    collect (*drawable);
    return paths == 1 ? only->getPath() : juce::Path();
}
} // namespace

const std::array<CircuitSymbol, 8>& circuitSymbols()
{
    static const auto table = [] {
        std::array<CircuitSymbol, 8> t;
        for (std::size_t i = 0; i < t.size(); ++i)
        {
            t[i].name = designs[i].name;
            t[i].colour = juce::Colour (designs[i].colour);
            for (std::size_t k = 0; k < 3; ++k)
                t[i].outlines[k] = outlineOf (designs[i].outlines[k]);
        }
        return t;
    }();
    return table;
}

const CircuitSymbol* circuitSymbolOf (std::int32_t kind)
{
    if (kind < tubeKind || kind > tapeKind)
        return nullptr;
    return &circuitSymbols()[static_cast<std::size_t> (kind - 1)];
}

void drawCircuitSymbol (juce::Graphics& g, const juce::String& name, juce::Colour colour, juce::Rectangle<float> box)
{
    const auto& table = circuitSymbols();
    const auto* symbol = std::find_if (table.begin(), table.end(), [&name] (const CircuitSymbol& s) { return name == s.name; });
    if (symbol == table.end())
        return;
    const float e = std::min (box.getWidth(), box.getHeight()) / 2.0f;
    const auto place = juce::AffineTransform::scale (e / 50.0f).translated (box.getCentreX() - e, box.getCentreY() - e);
    const juce::PathStrokeType stroke (std::max (0.11f * e, 1.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);
    for (const auto& outline : symbol->outlines)
        g.strokePath (outline, stroke, place);
}
} // namespace kestruneamp
