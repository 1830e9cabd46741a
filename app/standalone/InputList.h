#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wendmark::appkit
{
// The look of an input list; the standalone applications use these values.
struct InputListStyle
{
    juce::Colour background { 0xff111119 };
    juce::Colour titleColour { 0xff6f6b86 };
    juce::Colour textColour { 0xffa6a2bd };       // numbers and tags of cells not chosen
    juce::Colour chosenTextColour { 0xffff8a3d }; // numbers, tags and outline of chosen cells
    juce::Colour chosenFill { 0xff15151f };
    juce::Colour trackColour { 0xff050509 };
    juce::Colour barColour { 0xff9778ff };
    juce::Colour hotBarColour { 0xffff8a3d }; // at or above hotDb
    float floorDb = -60.0f;                   // the bar's empty end
    float hotDb = -3.0f;
    float fontSize = 13.0f;
    std::function<juce::Font (float height)> font;
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, juce::Justification)>
        drawText;
    std::function<float (const juce::String&, const juce::Font&)> textWidth;

    // The framework's default sans-serif font, plain; text drawn without ellipsis; widths from the
    // glyph arrangement, whitespace included.
    static InputListStyle standard();
};

// What the cells show and do, each for an input index from 0.
struct InputListItems
{
    std::function<bool (int)> chosen;
    std::function<juce::String (int)> tag; // "+", "L", "R", "LR" or empty
    std::function<float (int)> level;      // linear amplitude
    std::function<void (int, juce::ModifierKeys)> click;
};

// The grid of device inputs in a standalone application's input menu: per input its number, its
// tag and a live level bar, at most 8 cells a column; a click chooses the input. Message thread.
class InputList : public juce::Component, private juce::Timer
{
public:
    static constexpr int cellWidth = 156;
    static constexpr int cellHeight = 28;
    static constexpr int top = 38;

    InputList (juce::String title, int inputCount, InputListStyle style, InputListItems items);
    ~InputList() override;

    int count() const noexcept { return cells; }
    int columns() const noexcept { return columnCount; }
    int rows() const noexcept { return rowCount; }
    // The cell of an input, in list pixels.
    juce::Rectangle<int> cellBounds (int input) const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override { repaint(); }
    int margin() const noexcept { return (getWidth() - columnCount * cellWidth) / 2; }

    juce::String title;
    int cells;
    int columnCount;
    int rowCount;
    InputListStyle style;
    InputListItems items;
};
} // namespace wendmark::appkit
