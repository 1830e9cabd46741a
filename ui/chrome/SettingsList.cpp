#include "SettingsList.h"

#include "kit/OnScreen.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp
{
namespace
{
const juce::Colour accent { 0xff9778ffu };
const juce::Colour accentLight { 0xffb9a6ffu };
const juce::Colour text { 0xffece9f6u };
const juce::Colour dimText { 0xffa6a2bdu };
const juce::Colour highlight { 0xff15151fu };
const juce::Colour controlGround { 0xff17171du };

juce::Font listFont()
{
    return juce::Font (13.0f);
}
} // namespace

SettingsList::SettingsList() = default;

SettingsList::~SettingsList()
{
    stopTimer();
}

std::uint8_t SettingsList::readValue (const Row& row) const
{
    if (! row.choices.isEmpty())
        return row.getIndex ? static_cast<std::uint8_t> (row.getIndex()) : std::uint8_t (255);
    return row.get && row.get() ? 1 : 0;
}

void SettingsList::setRows (std::vector<Row> next)
{
    rows = std::move (next);
    shown.clear();
    for (const auto& r : rows)
        shown.push_back (readValue (r));
    hover = -1;
    setSize (getWidth(), rowHeight * rowCount());
    repaint();
}

int SettingsList::choiceWidth (const juce::StringArray& choices)
{
    float widest = 0.0f;
    for (const auto& choice : choices)
        widest = std::max (widest, listFont().getStringWidthFloat (choice));
    const int cell = static_cast<int> (std::ceil (widest)) + 12;
    const int total = choices.size() * cell;
    return total < 169 ? 168 : total;
}

juce::Rectangle<int> SettingsList::choiceControl (int index) const
{
    const int top = rowHeight * index;
    const int h = std::min (rowHeight, getHeight() - top);
    const int total = choiceWidth (rows[static_cast<size_t> (index)].choices);
    return { getWidth() - total - 7, top + (h - 22) / 2, total, 22 };
}

int SettingsList::rowAt (int y) const
{
    if (y < -39)
        return -1;
    const int index = y / rowHeight;
    return index >= 0 && index < rowCount() ? index : -1;
}

void SettingsList::mouseMove (const juce::MouseEvent& event)
{
    const int next = rowAt (event.y);
    if (next != hover)
    {
        hover = next;
        repaint();
    }
}

void SettingsList::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void SettingsList::mouseDown (const juce::MouseEvent& event)
{
    const int index = rowAt (event.y);
    if (index < 0)
        return;
    const auto& r = rows[static_cast<size_t> (index)];
    const int x = event.x;
    const int y = event.y;
    const int w = getWidth();
    if (! r.choices.isEmpty())
    {
        const int n = r.choices.size();
        const int total = choiceWidth (r.choices);
        const int left = w - total - 7;
        if (x < left || x >= w - 7 || y < rowHeight * index + 9 || y >= rowHeight * index + 31 || ! r.setIndex)
            return;
        r.setIndex (std::clamp ((x - left) * n / total, 0, n - 1));
    }
    else
    {
        if (! r.set)
            return;
        r.set (r.get ? ! r.get() : true);
    }
    repaint();
}

void SettingsList::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setFont (listFont());
    for (int i = 0; i < rowCount(); ++i)
    {
        const auto& r = rows[static_cast<size_t> (i)];
        const int y = rowHeight * i;
        const int h = std::min (rowHeight, getHeight() - y);
        if (h <= 0)
            break;
        shown[static_cast<size_t> (i)] = readValue (r);

        if (i == hover)
        {
            g.setColour (highlight);
            g.fillRoundedRectangle (juce::Rectangle<int> (2, y + 1, std::max (0, w - 4), std::max (0, h - 2)).toFloat(), 5.0f);
        }

        int reserve = 48;
        if (! r.choices.isEmpty())
        {
            const int n = r.choices.size();
            const int total = choiceWidth (r.choices);
            const int left = w - total - 7;
            const int top = y + (h - 22) / 2;
            const int present = r.getIndex ? r.getIndex() : -1;
            g.setColour (controlGround);
            g.fillRoundedRectangle (juce::Rectangle<int> (left, top, total, 22).toFloat(), 11.0f);
            const float segment = static_cast<float> (total) / static_cast<float> (n);
            for (int j = 0; j < n; ++j)
            {
                const juce::Rectangle<float> cell (static_cast<float> (left) + static_cast<float> (j) * segment,
                                                   static_cast<float> (top), segment, 22.0f);
                if (j == present)
                {
                    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xd9)));
                    g.fillRoundedRectangle (cell.getX() + 2.0f, cell.getY() + 2.0f, segment - 4.0f, 18.0f, 9.0f);
                }
                g.setColour (j == present ? juce::Colours::white : dimText);
                g.drawText (r.choices[j], cell, juce::Justification::centred, true);
            }
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x3d)));
            g.drawRoundedRectangle (static_cast<float> (left) + 0.5f, static_cast<float> (top) + 0.5f,
                                    static_cast<float> (total) - 1.0f, 21.0f, 11.0f, 1.0f);
            reserve = total + 21;
        }
        else
        {
            const bool on = r.get && r.get();
            const int sx = w - 41;
            const int sy = y + (h - 18) / 2;
            const juce::Rectangle<float> body (static_cast<float> (sx), static_cast<float> (sy), 34.0f, 18.0f);
            g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (0xd9)) : controlGround);
            g.fillRoundedRectangle (body, 9.0f);
            g.setColour (on ? accentLight : accent.withAlpha (static_cast<juce::uint8> (0x3d)));
            g.drawRoundedRectangle (body.getX() + 0.5f, body.getY() + 0.5f, 33.0f, 17.0f, 9.0f, 1.0f);
            g.setColour (on ? juce::Colours::white : dimText);
            g.fillEllipse (static_cast<float> (sx + (on ? 19 : 3)), static_cast<float> (sy + 3), 12.0f, 12.0f);
        }

        const int textHeight = std::max (0, h - 8);
        auto area = juce::Rectangle<int> (12, y + 4, std::max (0, w - std::min (w, reserve) - 24), textHeight);
        if (r.help.isNotEmpty())
        {
            g.setColour (text);
            g.drawText (r.title, area.removeFromTop (textHeight / 2), juce::Justification::centredLeft, true);
            g.setColour (dimText);
            g.drawText (r.help, area, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (text);
            g.drawText (r.title, area, juce::Justification::centredLeft, true);
        }
    }
}

void SettingsList::resized()
{
    if (getHeight() != rowHeight * rowCount())
        setSize (getWidth(), rowHeight * rowCount());
}

void SettingsList::followShowing()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (100);
    }
    else if (isTimerRunning())
    {
        stopTimer();
        poll (false);
    }
}

void SettingsList::timerCallback()
{
    for (const auto& area : poll (showsOnScreen (*this)))
        repaint (area);
}

juce::RectangleList<int> SettingsList::poll (bool showing)
{
    juce::RectangleList<int> areas;
    if (! showing)
    {
        wasShowing = false;
        return areas;
    }
    if (! wasShowing)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            shown[i] = readValue (rows[i]);
        areas.add (getLocalBounds());
        wasShowing = true;
        return areas;
    }
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto value = readValue (rows[i]);
        if (value != shown[i])
        {
            shown[i] = value;
            const int top = rowHeight * static_cast<int> (i);
            areas.add (juce::Rectangle<int> (0, top, getWidth(), rowHeight).getIntersection (getLocalBounds()));
        }
    }
    return areas;
}
} // namespace kestruneamp
