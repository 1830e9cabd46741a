#include "CabPanel.h"

#include "Lettering.h"
#include "channels/Channels.h"
#include "channels/IrFiles.h"
#include "kit/ThemeScrollBars.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
constexpr int rowHeight = 28;
constexpr int listTop = 34;  // the first row's y, under the group titles
constexpr int groupGap = 24; // between two groups' columns
constexpr int keyWidth = 92;
constexpr int keyHeight = 28;

const juce::Colour accent { 0xff9778ff };
const juce::Colour titleColour { 0x73c9b8f5 };
const juce::Colour dimText { 0xd9c9b8f5 };
const juce::Colour brightText { 0xffece9f6 };
const juce::Colour currentMarker { 0xffff8a3d };
const juce::Colour otherMarker { 0xff3a2a22 };

// A group's column width: the widest display name of its entries, within bounds.
int columnWidth (const juce::StringArray& names, const CabPanel::Group& group)
{
    if (group.count == 0)
        return 176;
    const auto font = kernedFont (15.0f, 0.08f);
    float widest = 0.0f;
    for (int i = group.start; i < group.start + group.count; ++i)
        widest = std::max (widest, font.getStringWidthFloat (channels::displayName (juce::File (names[i]))));
    const auto w = static_cast<int> (std::ceil (widest));
    return w < 128 ? 176 : std::min (w, 272) + 48;
}
} // namespace

CabPanel::Lists::Lists (CabPanel& panel) : owner (panel)
{
}

int CabPanel::Lists::columnsOf (size_t group) const
{
    const auto n = owner.groups[group].count;
    return std::max (1, (n + rowsPerColumn - 1) / rowsPerColumn);
}

int CabPanel::Lists::leftOf (size_t group) const
{
    int x = 0;
    for (size_t k = 0; k < group; ++k)
        x += columnsOf (k) * columnWidths[k] + groupGap;
    return x;
}

juce::Rectangle<int> CabPanel::Lists::cellOf (size_t group, int index) const
{
    const auto& g = owner.groups[group];
    const auto w = columnWidths[group];
    const auto column = (index - g.start) / rowsPerColumn;
    const auto row = (index - g.start) % rowsPerColumn;
    return { leftOf (group) + w * column, rowHeight * row + listTop, w - 8, rowHeight };
}

int CabPanel::Lists::itemAt (juce::Point<int> point) const
{
    for (size_t j = 0; j < owner.groups.size() && j < columnWidths.size(); ++j)
    {
        const auto& g = owner.groups[j];
        for (int i = g.start; i < g.start + g.count; ++i)
            if (cellOf (j, i).contains (point))
                return i;
    }
    return -1;
}

void CabPanel::Lists::rebuild()
{
    auto& model = owner.channels;
    const auto now = model.irIndex();
    const bool listChanged = model.irFiles != owner.names || model.factoryCount != owner.factoryCount || owner.getHeight() == 0;
    const bool off = ! model.isCabOn();

    if (off != owner.bypassed || listChanged)
    {
        owner.bypassed = off;
        auto& bypass = owner.keys[bypassKey];
        if (bypass.selected != off)
        {
            bypass.selected = off;
            bypass.repaint();
        }
        setAlpha (off ? 0.4f : 1.0f);
    }

    if (! listChanged && now == owner.current)
        return;

    owner.names = model.irFiles;
    owner.factoryCount = model.factoryCount;
    owner.current = now;
    owner.keys[saveKey].setEnabled (owner.current >= 0);
    owner.keys[renameKey].setEnabled (owner.current >= owner.factoryCount);
    owner.keys[removeKey].setEnabled (owner.current >= owner.factoryCount);

    if (! listChanged)
    {
        repaint();
        return;
    }

    // Factory entries grouped by their folder inside the factory impulse-response folder.
    auto& groups = owner.groups;
    groups.clear();
    const auto total = owner.names.size();
    const auto factory = std::min (owner.factoryCount, total);
    for (int i = 0; i < factory; ++i)
    {
        const auto relative = model.irFile (i);
        const auto title = relative.containsChar ('/') ? relative.upToLastOccurrenceOf ("/", false, false) : juce::String ("Factory");
        if (! groups.empty() && groups.back().title == title)
            ++groups.back().count;
        else
            groups.push_back ({ title, i, 1 });
    }
    if (factory == 0)
        groups.push_back ({ "Factory", 0, 0 });
    groups.push_back ({ "Yours", factory, total - factory });
    hovered = -1;

    rowsPerColumn = std::max (6, (owner.maxSize.y - 108) / rowHeight);
    columnWidths.clear();
    int width = 0, largest = 0;
    for (size_t j = 0; j < groups.size(); ++j)
    {
        columnWidths.push_back (columnWidth (owner.names, groups[j]));
        width += columnsOf (j) * columnWidths[j];
        largest = std::max (largest, groups[j].count);
    }
    width += groupGap * static_cast<int> (groups.size() - 1);
    setSize (width, std::min (std::max (2, largest), rowsPerColumn) * rowHeight + listTop);

    const auto avail = std::max (owner.maxSize.x, 652) - 32;
    const auto inner = std::max (std::min (getWidth(), avail), 620);
    const auto scrolls = getWidth() > avail;
    const auto viewHeight = getHeight() + (scrolls ? owner.viewport.getScrollBarThickness() + 4 : 0);
    owner.viewport.setBounds (16, 10, inner, viewHeight);

    const auto keysY = 10 + viewHeight + 14;
    const auto okX = inner - 76;
    const auto removeX = okX - 120;
    const auto renameX = removeX - 102;
    const int xs[] { 16, 16 + keyWidth + 10, renameX - 102, renameX, removeX, okX };
    for (size_t k = 0; k < owner.keys.size(); ++k)
        owner.keys[k].setBounds (xs[k], keysY, keyWidth, keyHeight);

    owner.setSize (inner + 32, viewHeight + 62);
    repaint();
}

void CabPanel::Lists::mouseMove (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.getPosition());
    if (item == hovered)
        return;
    hovered = item;
    setMouseCursor (item >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CabPanel::Lists::mouseExit (const juce::MouseEvent&)
{
    if (hovered < 0)
        return;
    hovered = -1;
    repaint();
}

void CabPanel::Lists::mouseDown (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.getPosition());
    if (item < 0 || ! owner.onPick)
        return;
    juce::Component::SafePointer<Lists> alive (this);
    owner.onPick (item);
    if (alive != nullptr)
        rebuild();
}

void CabPanel::Lists::paint (juce::Graphics& g)
{
    const auto& groups = owner.groups;
    if (groups.empty() || columnWidths.size() != groups.size())
        return;
    const auto left = juce::Justification::centredLeft;

    for (size_t j = 0; j < groups.size(); ++j)
        drawCaption (g, groups[j].title, { leftOf (j) + 8, 4, columnWidths[j] - 16, 26 }, titleColour, left, 13.0f);

    const auto last = groups.size() - 1;
    const auto lastX = leftOf (last);
    if (groups.size() >= 2)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x47)));
        g.fillRect (lastX - 12, 2, 1, getHeight() - 4);
    }
    if (owner.names.size() == owner.factoryCount)
    {
        const auto w = columnWidths[last] - 16;
        drawCaption (g, "Drop IR files here", { lastX + 8, 34, w, 28 }, dimText, left, 13.0f);
        drawCaption (g, "or press Add", { lastX + 8, 62, w, 28 }, dimText, left, 13.0f);
    }

    for (size_t j = 0; j < groups.size(); ++j)
    {
        const auto w = columnWidths[j];
        for (int i = groups[j].start; i < groups[j].start + groups[j].count; ++i)
        {
            const auto cell = cellOf (j, i);
            if (i == hovered)
            {
                g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x24)));
                g.fillRoundedRectangle (cell.toFloat(), 5.0f);
            }
            const auto isCurrent = i == owner.current;
            g.setColour (isCurrent ? currentMarker : otherMarker);
            g.fillRoundedRectangle (juce::Rectangle<float> (12.0f, 6.0f).withCentre ({ cell.getX() + 16.0f, cell.getY() + 14.0f }), 2.0f);
            drawCaption (g, channels::displayName (juce::File (owner.names[i])), { cell.getX() + 32, cell.getY(), std::max (w - 40, 6) - 6, rowHeight },
                         isCurrent ? brightText : dimText, left, 15.0f);
        }
    }
}

CabPanel::CabPanel (channels::Channels& model, juce::Point<int> largest)
    : channels (model), maxSize (largest), lists (*this),
      keys { panel::WordKey ("Add"), panel::WordKey ("Bypass"), panel::WordKey ("Save"), panel::WordKey ("Rename"), panel::WordKey ("Remove"),
             panel::WordKey ("OK") }
{
    viewport.setViewedComponent (&lists, false);
    viewport.setScrollBarsShown (false, true);
    themeScrollBars (viewport);
    addAndMakeVisible (viewport);
    for (auto& key : keys)
        addAndMakeVisible (key);

    auto call = [this] (std::function<void()> CabPanel::*callback) {
        return [this, callback] {
            if (this->*callback)
                (this->*callback)();
        };
    };
    keys[addKey].onClick = call (&CabPanel::onAdd);
    keys[saveKey].onClick = call (&CabPanel::onSave);
    keys[renameKey].onClick = call (&CabPanel::onRename);
    keys[removeKey].onClick = call (&CabPanel::onRemove);
    keys[okKey].onClick = call (&CabPanel::onDone);
    keys[bypassKey].onClick = [this] {
        juce::Component::SafePointer<CabPanel> alive (this);
        if (onBypass)
            onBypass();
        if (alive != nullptr)
            lists.rebuild();
    };

    lists.rebuild();

    for (size_t j = 0; j < groups.size(); ++j)
    {
        const auto& g = groups[j];
        if (current < g.start || current >= g.start + g.count)
            continue;
        const auto column = (current - g.start) / lists.rowsPerColumn;
        const auto right = lists.leftOf (j) + lists.columnWidths[j] * (column + 1);
        viewport.setViewPosition (std::max (0, right - viewport.getWidth()), 0);
    }
    startTimerHz (4);
}

CabPanel::~CabPanel()
{
    stopTimer();
}

void CabPanel::timerCallback()
{
    lists.rebuild();
}
} // namespace kestruneamp::face
