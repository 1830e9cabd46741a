#include "DisclaimerPanel.h"

#include "BinaryData.h"
#include "kit/FaceplateTypeface.h"
#include "kit/ImageFromWebp.h"
#include "kit/ThemeScrollBars.h"
#include "kit/TrackedText.h"

#include <algorithm>
#include <set>

namespace kestruneamp
{
namespace
{
constexpr juce::uint32 textColour = 0xffece9f6, dimText = 0xffa6a2bd, dimmerText = 0xff6f6b86, accent = 0xff9778ff;
constexpr juce::uint32 hairline = 0x3d9778ff;

juce::Font faceplate (float height) { return setFaceplateFont (loadFaceplateTypeface(), height); }
juce::String text (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

// The columns of the table over a row width less the disclosure arrow.
struct Column
{
    const char* title;
    int width; // 0: the rest
};
constexpr Column columns[] { { "MAKE", 120 }, { "MODEL", 150 }, { "CAPTURES", 96 }, { "YEAR", 56 }, { "SERIAL", 170 }, { "ORIGIN", 0 } };

std::vector<juce::Rectangle<int>> columnBoxes (int x, int y, int width, int height)
{
    std::vector<juce::Rectangle<int>> boxes;
    int left = std::max (width, 0);
    for (const auto& column : columns)
    {
        const int w = column.width == 0 ? left : std::min (column.width, left);
        boxes.push_back ({ x, y, std::max (w - 10, 0), height });
        x += w;
        left -= w;
    }
    return boxes;
}

juce::String origin (const juce::String& designed, const juce::String& made)
{
    if (designed.isNotEmpty() && made.isNotEmpty() && designed != made)
        return designed + juce::String::fromUTF8 (" \xe2\x86\x92 ") + made;
    return made.isNotEmpty() ? made : designed;
}

// One key of the table order: ignoring case first, then the bytes.
int compareKey (const juce::String& a, const juce::String& b)
{
    return a.compareIgnoreCase (b);
}
} // namespace

juce::String disclaimerText()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("disclaimer_txt", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size).trim() : juce::String();
}

namespace
{
void merge (DisclaimerPanel::DeviceRow& into, DisclaimerPanel::DeviceRow&& row)
{
    into.captures += row.captures;
    for (int year : row.years)
        if (std::find (into.years.begin(), into.years.end(), year) == into.years.end())
            into.years.push_back (year);
    if (into.years.size() > 1)
        std::sort (into.years.begin(), into.years.end());
    for (auto& channel : row.channels)
        into.channels.push_back (std::move (channel));
    for (const auto& control : row.controls)
        into.controls.addIfNotAlreadyThere (control);
    if (into.pack == nullptr)
        into.pack = std::move (row.pack);
}
} // namespace

//==============================================================================
// Rows

std::vector<DisclaimerPanel::DeviceRow> DisclaimerPanel::rowsFrom (const juce::Array<Pack>& packs, bool factory)
{
    std::vector<DeviceRow> rows;
    for (const auto& pack : packs)
    {
        if (pack.factory != factory)
            continue;
        DeviceRow row;
        const wendmark::rigplayer::RigUnit* unit = nullptr;
        for (const auto& candidate : pack.rig.chain)
            if (candidate.kind == wendmark::rigplayer::RigUnit::nam)
            {
                unit = &candidate;
                break;
            }
        if (unit != nullptr)
        {
            row.make = text (unit->gear.make);
            row.model = text (unit->gear.model);
            row.serial = text (unit->gear.serial_number);
            row.designedIn = text (unit->gear.designed_in);
            row.madeIn = text (unit->gear.made_in);
            if (unit->gear.year > 0)
                row.years.push_back (unit->gear.year);
            std::set<std::string> files;
            for (const auto& file : unit->captures.files)
                files.insert (file.file);
            row.captures = static_cast<int> (files.size());
            for (const auto& control : unit->captures.controls)
            {
                const auto name = text (control.name).trim();
                if (name.isNotEmpty())
                    row.controls.addIfNotAlreadyThere (name);
            }
        }
        row.displayName = (pack.name.isNotEmpty() ? pack.name : pack.alias).trim();
        if (row.model.isEmpty())
            row.model = row.displayName;
        if (row.model.isEmpty())
            continue;
        const auto folder = pack.file.getFullPathName();
        row.identity = row.serial.isNotEmpty() ? row.serial : folder.isNotEmpty() ? folder
                                                                                  : row.displayName;
        row.capturedBy = text (pack.rig.modeled_by).trim();
        row.channels.push_back ({ pack.toneType, pack.alias.isNotEmpty() ? pack.alias : row.displayName });
        if (text (pack.rig.picture).trim().isNotEmpty())
            row.pack = std::make_shared<const Pack> (pack);

        auto same = std::find_if (rows.begin(), rows.end(), [&row] (const DeviceRow& r) {
            return r.make == row.make && r.model == row.model && r.identity == row.identity;
        });
        if (same != rows.end())
            merge (*same, std::move (row));
        else
            rows.push_back (std::move (row));
    }
    assignTitles (rows);
    std::sort (rows.begin(), rows.end(), rowBefore);
    for (auto& row : rows)
        std::stable_sort (row.channels.begin(), row.channels.end(),
                          [] (const DeviceRow::Channel& a, const DeviceRow::Channel& b) { return a.toneType < b.toneType; });
    return rows;
}

void DisclaimerPanel::assignTitles (std::vector<DeviceRow>& rows)
{
    for (auto& row : rows)
    {
        row.title = row.model;
        const auto twins = std::count_if (rows.begin(), rows.end(),
                                          [&row] (const DeviceRow& r) { return r.make == row.make && r.model == row.model; });
        if (twins == 1)
            continue;
        auto candidate = row.displayName;
        if (row.make.isNotEmpty() && candidate.startsWithIgnoreCase (row.make + " "))
            candidate = candidate.substring (row.make.length() + 1).trim();
        if (candidate.endsWithChar (')') && candidate.containsChar ('('))
            candidate = candidate.upToFirstOccurrenceOf ("(", false, false).trim();
        if (candidate.isNotEmpty() && ! candidate.equalsIgnoreCase (row.model))
            row.title = candidate;
        else if (row.serial.isNotEmpty())
            row.title = row.model + " " + row.serial;
    }
}

bool DisclaimerPanel::rowBefore (const DeviceRow& a, const DeviceRow& b)
{
    for (const auto member : { &DeviceRow::make, &DeviceRow::title, &DeviceRow::serial })
        if (const int order = compareKey (a.*member, b.*member); order != 0)
            return order < 0;
    for (const auto member : { &DeviceRow::make, &DeviceRow::title, &DeviceRow::serial })
        if (const int order = (a.*member).compare (b.*member); order != 0)
            return order < 0;
    return false;
}

juce::String DisclaimerPanel::joinYears (const std::vector<int>& years)
{
    juce::StringArray parts;
    for (int year : years)
        parts.add (juce::String (year));
    return parts.joinIntoString (", ");
}

juce::String DisclaimerPanel::sectionHeading (const juce::String& heading, int captures)
{
    if (captures == 0)
        return heading;
    return heading + juce::String::fromUTF8 (" \xe2\x80\x94 ") + juce::String (captures)
           + (captures == 1 ? " NAM CAPTURE" : " NAM CAPTURES");
}

//==============================================================================
// The panel

DisclaimerPanel::DisclaimerPanel (const juce::String& productName)
{
    devices.productName = productName;
    setWantsKeyboardFocus (true);
    for (auto* view : { &proseView, &tableView })
    {
        view->setScrollBarsShown (true, false);
        themeScrollBars (*view);
        addAndMakeVisible (*view);
    }
    proseView.setViewedComponent (&prose, false);
    tableView.setViewedComponent (&devices, false);
    close.onClick = [this] { setVisible (false); };
    addAndMakeVisible (close);
}

DisclaimerPanel::~DisclaimerPanel() = default;

void DisclaimerPanel::setPacks (const juce::Array<Pack>& packs)
{
    devices.factoryRows = rowsFrom (packs, true);
    devices.userRows = rowsFrom (packs, false);
    devices.expanded = -1;
    devices.hovered = -1;
    devices.layout();
}

void DisclaimerPanel::open()
{
    devices.factoryRows.clear();
    devices.userRows.clear();
    setPacks (device::DeviceLibrary::scan (devices.productName, device::DeviceLibrary::unspecified, true));
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    resized();
}

void DisclaimerPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int cw = std::min (W, 800) - 40;
    const int ch = std::min (H, 660) - 40;
    card = { (W - cw) / 2, (H - ch) / 2, cw, ch };

    auto inner = juce::Rectangle<int> (card.getX() + 26, card.getY() + 20, std::max (card.getWidth() - 52, 0),
                                       std::max (card.getHeight() - 40, 0));
    titleRow = inner.removeFromTop (std::min (20, inner.getHeight()));
    close.setBounds (titleRow.getRight() - std::min (inner.getWidth(), 20), titleRow.getY(), std::min (inner.getWidth(), 20),
                     titleRow.getHeight());

    prose.contentWidth = std::max (inner.getWidth() - 8 - 6, 160);
    juce::AttributedString layoutText;
    layoutText.append (disclaimerText(), juce::Font (13.0f));
    juce::TextLayout textLayout;
    textLayout.createLayout (layoutText, static_cast<float> (prose.contentWidth));
    prose.setSize (prose.contentWidth, static_cast<int> (std::ceil (textLayout.getHeight() + 13.0f)));

    const auto take = [&inner] (int n) { return inner.removeFromTop (std::max (std::min (n, inner.getHeight()), 0)); };
    take (14);
    proseView.setBounds (take (inner.getHeight() / 2));
    take (9);
    divider = take (1);
    take (9);
    tableView.setBounds (inner);

    devices.contentWidth = std::max (inner.getWidth() - 8, 326) - 6;
    devices.layout();
}

void DisclaimerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc708080du));
    g.setColour (juce::Colour (0xff111119u));
    g.fillRoundedRectangle (card.toFloat(), 15.0f);
    g.setColour (juce::Colour (hairline));
    g.drawRoundedRectangle (card.toFloat().reduced (0.75f), 15.0f, 1.5f);
    g.setColour (juce::Colour (textColour));
    drawTrackedText (g, "DEVICES & TRADEMARKS", faceplate (13.0f), juce::Justification::centredLeft, titleRow.toFloat(), 0.1f);
    g.setColour (juce::Colour (hairline));
    g.fillRect (divider);
}

bool DisclaimerPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        setVisible (false);
        return true;
    }
    return false;
}

void DisclaimerPanel::mouseDown (const juce::MouseEvent& event)
{
    if (! card.contains (event.getPosition()))
        setVisible (false);
}

void DisclaimerPanel::Prose::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (dimText));
    g.setFont (juce::Font (13.0f));
    g.drawFittedText (disclaimerText(), getLocalBounds(), juce::Justification::topLeft, 200, 1.0f);
}

//==============================================================================
// The table

void DisclaimerPanel::Table::layout()
{
    rowHits.clear();
    headings.clear();
    detailBounds = {};
    int y = 19;
    layoutSection (y, "SHIPPED WITH KESTRUNEAMP", factoryRows);
    layoutSection (y, "ADDED BY YOU", userRows);
    setSize (contentWidth, (rowHits.empty() ? y + 50 : y) + 8);
    repaint();
}

void DisclaimerPanel::Table::layoutSection (int& y, const juce::String& heading, std::vector<DeviceRow>& rows)
{
    if (rows.empty())
        return;
    y += 6;
    int captures = 0;
    for (const auto& row : rows)
        captures += row.captures;
    headings.push_back ({ sectionHeading (heading, captures), { 0, y, contentWidth, 18 } });
    y += 18;
    for (auto& row : rows)
    {
        rowHits.push_back ({ &row, { 0, y, contentWidth, 20 } });
        y += 20;
        if (static_cast<int> (rowHits.size()) - 1 == expanded)
        {
            detailBounds = { 0, y, contentWidth, 180 };
            y += 180;
        }
    }
}

int DisclaimerPanel::Table::rowAt (juce::Point<int> point) const
{
    for (size_t i = 0; i < rowHits.size(); ++i)
        if (rowHits[i].bounds.contains (point))
            return static_cast<int> (i);
    return -1;
}

void DisclaimerPanel::Table::mouseMove (const juce::MouseEvent& event)
{
    const int now = rowAt (event.getPosition());
    if (now == hovered)
        return;
    hovered = now;
    setMouseCursor (now >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void DisclaimerPanel::Table::mouseExit (const juce::MouseEvent&)
{
    if (hovered == -1)
        return;
    hovered = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void DisclaimerPanel::Table::mouseDown (const juce::MouseEvent& event)
{
    const int index = rowAt (event.getPosition());
    if (index < 0)
        return;
    expanded = expanded == index ? -1 : index;
    if (expanded >= 0)
    {
        auto& row = *rowHits[static_cast<size_t> (expanded)].row;
        if (! row.photoTried && row.pack != nullptr)
        {
            row.photoTried = true;
            // Only the library reads inside a pack (it refuses names that leave it); the bytes go
            // through the guarded decoders alone.
            const auto bytes = device::DeviceLibrary::readPackFile (*row.pack, text (row.pack->rig.picture).trim());
            if (bytes.getSize() > 0)
                row.photo = imageFromPicture (bytes.getData(), bytes.getSize());
        }
    }
    layout();
    if (expanded >= 0)
        if (auto* view = findParentComponentOfClass<juce::Viewport>())
        {
            const auto top = rowHits[static_cast<size_t> (expanded)].bounds.getY();
            const auto bottom = detailBounds.getBottom();
            const auto viewTop = view->getViewPositionY();
            const auto viewHeight = view->getViewHeight();
            int next = viewTop;
            if (bottom > viewTop + viewHeight)
                next = bottom - viewHeight;
            if (top < next)
                next = top;
            view->setViewPosition (view->getViewPositionX(), next);
        }
}

void DisclaimerPanel::Table::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const auto small = faceplate (11.0f);
    g.setColour (juce::Colour (dimmerText));
    const auto header = columnBoxes (0, 0, W - 16, std::min (getHeight(), 18));
    for (size_t i = 0; i < header.size(); ++i)
        drawTrackedText (g, columns[i].title, small, juce::Justification::centredLeft, header[i].toFloat(), 0.08f);
    g.setColour (juce::Colour (hairline));
    g.fillRect (0, 18, W, 1);

    for (const auto& heading : headings)
    {
        g.setColour (juce::Colour (accent));
        drawTrackedText (g, heading.text, small, juce::Justification::centredLeft, heading.bounds.toFloat(), 0.1f);
    }

    g.setFont (juce::Font (13.0f));
    for (size_t i = 0; i < rowHits.size(); ++i)
    {
        const auto& hit = rowHits[i];
        const auto& row = *hit.row;
        const auto r = hit.bounds;
        const bool open = static_cast<int> (i) == expanded;
        if (open || static_cast<int> (i) == hovered)
        {
            g.setColour (juce::Colour (accent).withAlpha (static_cast<juce::uint8> (open ? 0x29 : 0x14)));
            g.fillRoundedRectangle (r.toFloat(), 3.0f);
        }
        const float cx = static_cast<float> (r.getRight()) - 8.0f;
        const float cy = static_cast<float> (r.getY()) + static_cast<float> (r.getHeight()) / 2.0f;
        juce::Path arrow;
        if (open)
            arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
        else
            arrow.addTriangle (cx - 2.0f, cy - 4.0f, cx - 2.0f, cy + 4.0f, cx + 3.0f, cy);
        g.setColour (juce::Colour (open ? accent : dimmerText));
        g.fillPath (arrow);

        const auto boxes = columnBoxes (r.getX(), r.getY(), r.getWidth() - 16, r.getHeight());
        const juce::String cells[] { row.make.isNotEmpty() ? row.make : juce::String ("-"), row.title,
                                     row.captures > 0 ? juce::String (row.captures) : juce::String(), joinYears (row.years),
                                     row.serial, origin (row.designedIn, row.madeIn) };
        for (size_t c = 0; c < boxes.size(); ++c)
        {
            if (cells[c].isEmpty())
                continue;
            g.setColour (juce::Colour (c < 2 ? textColour : dimmerText));
            g.drawText (cells[c], boxes[c], juce::Justification::centredLeft, true);
        }
    }

    if (expanded >= 0 && expanded < static_cast<int> (rowHits.size()))
        paintDetail (g, *rowHits[static_cast<size_t> (expanded)].row, detailBounds);

    if (rowHits.empty())
    {
        g.setColour (juce::Colour (dimmerText));
        g.setFont (juce::Font (13.0f));
        g.drawFittedText ("No packs installed. Drop a .kestrunerig pack into the Devices folder and every device it names appears here.",
                          { 0, 29, W, 40 }, juce::Justification::topLeft, 2, 1.0f);
    }
}

void DisclaimerPanel::Table::paintDetail (juce::Graphics& g, const DeviceRow& row, juce::Rectangle<int> area) const
{
    const auto cardArea = juce::Rectangle<float> (static_cast<float> (area.getX()), static_cast<float> (area.getY()) + 6.0f,
                                                  static_cast<float> (std::max (area.getWidth(), 0)),
                                                  static_cast<float> (std::max (area.getHeight() - 12, 0)));
    g.setColour (juce::Colour (0x8c050509u));
    g.fillRoundedRectangle (cardArea, 5.0f);
    g.setColour (juce::Colour (hairline));
    g.drawRoundedRectangle (cardArea.reduced (0.5f), 5.0f, 1.0f);

    const float s = std::min (cardArea.getWidth() - 24.0f, cardArea.getHeight() - 24.0f);
    const juce::Rectangle<float> photoBox { cardArea.getX() + 12.0f, cardArea.getY() + 12.0f, s, cardArea.getHeight() - 24.0f };
    g.setColour (juce::Colour (0xff050509u));
    g.fillRoundedRectangle (photoBox, 5.0f);
    if (row.photo.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (row.photo, photoBox.reduced (6.0f), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (juce::Colour (dimmerText));
        g.setFont (juce::Font (13.0f));
        g.drawFittedText ("No photograph\nin this pack", photoBox.toNearestInt(), juce::Justification::centred, 2, 1.0f);
    }

    const float gap = std::min (cardArea.getWidth() - 24.0f - s, 18.0f);
    const float x = photoBox.getX() + s + gap;
    const float width = cardArea.getWidth() - 24.0f - s - gap;
    float y = photoBox.getY();
    const float titleHeight = std::min (cardArea.getHeight() - 24.0f, 22.0f);
    g.setColour (juce::Colour (textColour));
    drawTrackedText (g, (row.make.isNotEmpty() ? row.make + " " + row.title : row.title).toUpperCase(), faceplate (14.0f),
                     juce::Justification::centredLeft, { x, y, width, titleHeight }, 0.08f);
    y += titleHeight + 4.0f;

    juce::StringArray channelNames;
    for (const auto& channel : row.channels)
        channelNames.addIfNotAlreadyThere (channel.name);
    juce::String originText;
    if (row.designedIn.isNotEmpty() && row.madeIn.isNotEmpty() && row.designedIn != row.madeIn)
        originText = "Designed in " + row.designedIn + juce::String::fromUTF8 (" \xc2\xb7 ") + "made in " + row.madeIn;
    else if (row.madeIn.isNotEmpty())
        originText = "Made in " + row.madeIn;
    else if (row.designedIn.isNotEmpty())
        originText = "Designed in " + row.designedIn;
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const std::pair<juce::String, juce::String> facts[] {
        { "Serial", row.serial },
        { "Recorded", joinYears (row.years) },
        { "Origin", originText },
        { "Captures", row.captures == 0 ? juce::String() : juce::String (row.captures) + (row.captures == 1 ? " NAM capture" : " NAM captures") },
        { channelNames.size() == 1 ? "Channel" : "Channels", channelNames.joinIntoString (dot) },
        { "Controls", row.controls.joinIntoString (dot) },
        { "Captured by", row.capturedBy },
    };
    g.setFont (juce::Font (13.0f));
    const float bottom = photoBox.getBottom();
    for (const auto& [label, value] : facts)
    {
        if (value.isEmpty())
            continue;
        const float lineHeight = std::max (std::min (bottom - y, 17.0f), 0.0f);
        const float labelWidth = std::min (width, 96.0f);
        g.setColour (juce::Colour (dimmerText));
        g.drawText (label, juce::Rectangle<float> (x, y, labelWidth, lineHeight), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (textColour));
        g.drawText (value, juce::Rectangle<float> (x + labelWidth, y, std::max (width - labelWidth, 0.0f), lineHeight),
                    juce::Justification::centredLeft, true);
        y += lineHeight;
    }
}
} // namespace kestruneamp
