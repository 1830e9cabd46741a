#include "MidiPanel.h"

#include "Lettering.h"
#include "chrome/AppFont.h"
#include "chrome/UiServices.h"
#include "kit/StandaloneLink.h"
#include "platform/FilePaths.h"
#include "platform/Folders.h"

namespace kestruneamp::face
{
namespace
{
constexpr juce::uint32 dimText = 0x73C9B8F5u;
constexpr juce::uint32 softText = 0xD9C9B8F5u;
constexpr juce::uint32 brightText = 0xFFECE9F6u;
constexpr juce::uint32 accent = 0xFF9778FFu;
constexpr int sheetWidth = 368;
constexpr int columnOffset = 184;
constexpr int commandHeight = 20;
constexpr int numberGap = 12; // between a command's number and its description
constexpr int columnGap = 12; // between a left column's descriptions and the right column
constexpr int flashMs = 1400;

// The holder's device manager, asked afresh at every call.
class HolderInputs final : public MidiPanel::Inputs
{
public:
    bool available() const override { return standaloneLink::holderExists(); }

    juce::Array<juce::MidiDeviceInfo> devices() const override
    {
        return available() ? juce::MidiInput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
    }

    bool isEnabled (const juce::String& identifier) const override
    {
        auto* manager = standaloneLink::deviceManager();
        return manager != nullptr && manager->isMidiInputDeviceEnabled (identifier);
    }

    void setEnabled (const juce::String& identifier, bool on) override
    {
        if (auto* manager = standaloneLink::deviceManager())
        {
            manager->setMidiInputDeviceEnabled (identifier, on);
            standaloneLink::saveAudioDeviceState();
        }
    }
};

// The text split at a line feed, a carriage return or both; a final line break gives a last empty
// line, an empty text none.
juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    if (text.isEmpty())
        return lines;
    juce::String line;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\r' || c == '\n')
        {
            lines.add (line);
            line.clear();
            if (c == '\r' && *p == '\n')
                ++p;
        }
        else
            line += juce::String::charToString (c);
    }
    lines.add (line);
    return lines;
}

juce::TextLayout paragraphLayout (const juce::String& line)
{
    juce::AttributedString text;
    text.append (line, appFont (13.0f).withExtraKerningFactor (0.08f), juce::Colour (softText));
    text.setLineSpacing (4.0f);
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (sheetWidth));
    return layout;
}

// The commands' words as the panel sets them (upper-cased, as drawCaption draws them at 13).
float captionWidth (const juce::String& text)
{
    return wendmark::appkit::textWidth (kernedFont (13.0f, 0.08f), text.toUpperCase());
}

// The text broken at its spaces into lines no wider than the width; a word wider than the width
// alone takes a line of its own.
juce::StringArray wrapped (const juce::String& text, int width)
{
    juce::StringArray lines;
    juce::String line;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (word.isEmpty())
            continue;
        const auto longer = line.isEmpty() ? word : line + " " + word;
        if (line.isNotEmpty() && captionWidth (longer) > static_cast<float> (width))
        {
            lines.add (line);
            line = word;
        }
        else
            line = longer;
    }
    if (line.isNotEmpty() || lines.isEmpty())
        lines.add (line);
    return lines;
}

void flash (panel::WordKey& key, const juce::String& word)
{
    key.tempWord = word;
    key.repaint();
    key.startTimer (flashMs);
}
} // namespace

std::vector<MidiPanel::CommandRow> MidiPanel::layOut (const juce::String& text, int& height)
{
    std::vector<CommandRow> rows;
    int h = 0;
    int runStart = -1; // the first row of the open run of commands

    // A run of commands: two columns when every description fits beside the widest number in
    // half the sheet, else one column whose descriptions wrap.
    const auto endRun = [&rows, &h, &runStart] {
        if (runStart < 0)
            return;
        const auto run = rows.begin() + runStart;
        const int n = static_cast<int> (rows.end() - run);
        float numbers = 0.0f, details = 0.0f;
        for (auto row = run; row != rows.end(); ++row)
        {
            numbers = std::max (numbers, captionWidth (row->text));
            details = std::max (details, captionWidth (row->detail));
        }
        const int cell = std::min (static_cast<int> (std::ceil (numbers)) + numberGap, sheetWidth);
        const bool twoColumns = cell + static_cast<int> (std::ceil (details)) <= columnOffset - columnGap;
        const int c = twoColumns ? (n + 1) / 2 : n;
        const int detailWidth = (twoColumns ? columnOffset - columnGap : sheetWidth) - cell;
        const int start = h;
        int top = start;
        for (int k = 0; k < n; ++k)
        {
            auto& row = run[k];
            row.cell = cell;
            row.detailWidth = detailWidth;
            row.lines = twoColumns ? juce::StringArray (row.detail) : wrapped (row.detail, detailWidth);
            row.height = commandHeight * row.lines.size();
            if (k % c == 0)
                top = start; // a column's first row
            row.x = (k / c) * columnOffset;
            row.y = top;
            top += row.height;
            h = std::max (h, top);
        }
        runStart = -1;
    };

    for (const auto& line : linesOf (text))
    {
        CommandRow row;
        if (line.containsChar ('\t'))
        {
            row.kind = CommandRow::command;
            row.text = line.upToFirstOccurrenceOf ("\t", false, false).trim();
            row.detail = line.fromFirstOccurrenceOf ("\t", false, false).trim();
            row.height = commandHeight;
            if (runStart < 0)
                runStart = static_cast<int> (rows.size());
            rows.push_back (std::move (row));
            continue;
        }
        endRun();
        if (line.isEmpty())
        {
            row.kind = CommandRow::gap;
            row.height = 10;
        }
        else if (line.endsWith ("."))
        {
            row.kind = CommandRow::paragraph;
            row.layout = paragraphLayout (line);
            row.height = static_cast<int> (std::ceil (row.layout.getHeight())) + 2;
        }
        else
        {
            row.kind = CommandRow::heading;
            row.text = line;
            row.height = 22;
        }
        row.y = h;
        h += row.height;
        rows.push_back (std::move (row));
    }
    endRun();
    height = h;
    return rows;
}

juce::String MidiPanel::withLineFeeds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\r", "\n");
}

MidiPanel::MidiPanel (juce::String product, juce::String commandText, std::unique_ptr<Inputs> inputSource)
    : productName (std::move (product)),
      commands (std::move (commandText)),
      source (inputSource != nullptr ? std::move (inputSource) : std::make_unique<HolderInputs>())
{
    rows = layOut (commands, sheetHeight);
    addAndMakeVisible (copyKey);
    addAndMakeVisible (saveKey);
    copyKey.onClick = [this] {
        juce::SystemClipboard::copyTextToClipboard (commands);
        flash (copyKey, "Copied");
    };
    saveKey.onClick = [this] { saveCommands(); };
    poll();
    startTimerHz (2);
}

MidiPanel::~MidiPanel()
{
    stopTimer();
}

void MidiPanel::timerCallback()
{
    poll();
}

void MidiPanel::poll()
{
    std::vector<std::pair<juce::String, juce::String>> now;
    std::vector<bool> on;
    if (source->available())
        for (const auto& device : source->devices())
        {
            now.emplace_back (device.name, device.identifier);
            on.push_back (source->isEnabled (device.identifier));
        }
    if (now == inputs && on == inputOn && getHeight() >= 1)
        return;
    inputs = std::move (now);
    inputOn = std::move (on);
    hoverRow = -1;
    layOutPanel();
    repaint();
}

void MidiPanel::layOutPanel()
{
    const bool holder = source->available();
    const int inputHeight = holder ? std::max (static_cast<int> (inputs.size()), 1) * 30 + 44 : 0;
    const int height = std::max (sheetHeight + 58, inputHeight);
    saveKey.setBounds (holder ? 618 : 298, height - 38, 86, 28);
    copyKey.setBounds (saveKey.getX() - 96, height - 38, 86, 28);
    setSize (holder ? 720 : 400, height);
}

int MidiPanel::rowAt (juce::Point<int> point) const
{
    if (! source->available() || point.x < 8 || point.x > 311)
        return -1;
    for (int i = 0; i < static_cast<int> (inputs.size()); ++i)
        if (point.y >= 34 + 30 * i && point.y < 64 + 30 * i)
            return i;
    return -1;
}

void MidiPanel::mouseMove (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }
}

void MidiPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow != -1)
    {
        hoverRow = -1;
        repaint();
    }
}

void MidiPanel::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    if (row < 0)
        return;
    const auto identifier = inputs[static_cast<size_t> (row)].second;
    source->setEnabled (identifier, ! source->isEnabled (identifier));
    poll();
    hoverRow = row;
    repaint();
}

void MidiPanel::saveCommands()
{
    const auto initial = wendmark::platform::fileOf (wendmark::platform::documents()).getChildFile (productName + " MIDI commands.txt");
    UiServices::FileQuery query { "Save the MIDI commands", initial, "*.txt",
                                  juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting };
    uiServices().chooseFiles (chooser, query, [weak = juce::WeakReference<MidiPanel> (this)] (const juce::Array<juce::File>& files) {
        auto* panel = weak.get();
        if (panel == nullptr || files.isEmpty() || files.getFirst() == juce::File())
            return;
        const auto target = files.getFirst();
        const juce::TemporaryFile temporary (target);
        const bool saved = temporary.getFile().replaceWithText (withLineFeeds (panel->commands), false, false, "\n")
                           && temporary.overwriteTargetFileWithTemporary();
        flash (panel->saveKey, saved ? "Saved" : "Not saved");
    });
}

void MidiPanel::paint (juce::Graphics& g)
{
    const bool holder = source->available();
    if (holder)
    {
        drawCaption (g, "MIDI inputs", { 16, 4, 288, 26 }, juce::Colour (dimText), juce::Justification::centredLeft, 13.0f);
        if (inputs.empty())
            drawCaption (g, "None found", { 16, 34, 296, 30 }, juce::Colour (softText), juce::Justification::centredLeft, 15.0f);
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const int y = 34 + 30 * static_cast<int> (i);
            if (static_cast<int> (i) == hoverRow)
            {
                g.setColour (juce::Colour (accent).withAlpha (static_cast<juce::uint8> (0x24)));
                g.fillRoundedRectangle (8.0f, static_cast<float> (y), 304.0f, 30.0f, 5.0f);
            }
            const bool on = inputOn[i];
            g.setColour (juce::Colour (on ? 0xFFFF8A3Du : 0xFF3A2A22u));
            g.fillRoundedRectangle (18.0f, static_cast<float> (y + 12), 12.0f, 6.0f, 2.0f);
            drawCaption (g, inputs[i].first, { 40, y, 264, 30 }, juce::Colour (on ? brightText : softText),
                         juce::Justification::centredLeft, 15.0f);
        }
        g.setColour (juce::Colour (accent).withAlpha (static_cast<juce::uint8> (0x47)));
        g.fillRect (320, 10, 1, getHeight() - 20);
    }

    const juce::Point<int> offset = holder ? juce::Point<int> (336, 6) : juce::Point<int> (16, 6);
    for (const auto& row : rows)
    {
        const auto at = offset + juce::Point<int> (row.x, row.y);
        switch (row.kind)
        {
            case CommandRow::heading:
                drawCaption (g, row.text, { at.x, at.y, sheetWidth, row.height }, juce::Colour (dimText),
                             juce::Justification::centredLeft, 13.0f);
                break;
            case CommandRow::paragraph:
                row.layout.draw (g, juce::Rectangle<int> (at.x, at.y, sheetWidth, row.height).toFloat());
                break;
            case CommandRow::command:
                drawCaption (g, row.text, { at.x, at.y, row.cell, commandHeight }, juce::Colour (softText),
                             juce::Justification::centredLeft, 13.0f);
                for (int i = 0; i < row.lines.size(); ++i)
                    drawCaption (g, row.lines[i], { at.x + row.cell, at.y + i * commandHeight, row.detailWidth, commandHeight },
                                 juce::Colour (brightText), juce::Justification::centredLeft, 13.0f);
                break;
            default:
                break;
        }
    }
}
} // namespace kestruneamp::face
