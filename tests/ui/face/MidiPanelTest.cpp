#include "chrome/UiServices.h"
#include "LetteringRecorder.h"
#include "chrome/AppFont.h"
#include "face/Lettering.h"
#include "face/MidiPanel.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using face::MidiPanel;

namespace
{
// MIDI inputs of the test's own: a list it changes between polls and the switches it was asked for.
struct ListedInputs : MidiPanel::Inputs
{
    bool available() const override { return holder; }
    juce::Array<juce::MidiDeviceInfo> devices() const override { return list; }
    bool isEnabled (const juce::String& identifier) const override { return enabled.contains (identifier); }
    void setEnabled (const juce::String& identifier, bool on) override
    {
        if (on)
            enabled.addIfNotAlreadyThere (identifier);
        else
            enabled.removeString (identifier);
        ++saves;
    }

    bool holder = true;
    juce::Array<juce::MidiDeviceInfo> list;
    juce::StringArray enabled;
    int saves = 0;
};

// Answers the save dialog with a fixed file.
struct SaveAnswer : UiServices
{
    void showMessage (juce::Component&, bool, const juce::String&, const juce::String&) override {}
    void askQuestion (juce::Component&, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                      std::function<void (bool)>) override {}
    void askText (juce::Component&, const juce::String&, const juce::String&, std::function<void (const juce::String&)>) override {}
    void chooseFiles (ChooserSlot&, const FileQuery& query, std::function<void (const juce::Array<juce::File>&)> chosen) override
    {
        asked = query;
        chosen ({ answer });
    }
    bool openPage (const juce::String&) override { return false; }

    juce::File answer;
    FileQuery asked;
};

juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> at)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time(), at, juce::Time(), 1, false };
}

const char* sheet = "MIDI control\r\n\r\nPrograms pick channels.\nPC n\t channel n + 1 \nCC 20\tswitch\rCC 21\thigh-pass\nCC 22 low-pass\n";
} // namespace

TEST (MidiPanel, laysTheCommandSheetOutAsHeadingsParagraphsAndTwoColumnTables)
{
    int height = 0;
    const auto rows = MidiPanel::layOut (sheet, height);
    using Row = MidiPanel::CommandRow;
    ASSERT_EQ (rows.size(), 8u);
    const std::vector<int> kinds { Row::heading, Row::gap, Row::paragraph, Row::command, Row::command, Row::command, Row::heading, Row::gap };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].kind, kinds[i]) << i;

    EXPECT_EQ (rows[0].y, 0);
    EXPECT_EQ (rows[1].y, 22);
    EXPECT_EQ (rows[2].y, 32);
    const int table = 32 + rows[2].height;
    EXPECT_GT (rows[2].height, 2);
    EXPECT_EQ (rows[3].text, "PC n");
    EXPECT_EQ (rows[3].detail, "channel n + 1");
    // Three commands: two down the left column, one at the top of the right.
    EXPECT_EQ (juce::Point<int> (rows[3].x, rows[3].y), juce::Point<int> (0, table));
    EXPECT_EQ (juce::Point<int> (rows[4].x, rows[4].y), juce::Point<int> (0, table + 20));
    EXPECT_EQ (juce::Point<int> (rows[5].x, rows[5].y), juce::Point<int> (184, table));
    EXPECT_EQ (rows[6].text, "CC 22 low-pass"); // no tab: a heading
    EXPECT_EQ (rows[6].y, table + 40);
    EXPECT_EQ (rows[7].y, table + 62); // the empty line after the last break
    EXPECT_EQ (height, table + 72);

    int none = -1;
    EXPECT_TRUE (MidiPanel::layOut ({}, none).empty());
    EXPECT_EQ (none, 0);
}

TEST (MidiPanel, followsInputsAppearingAndVanishingAndSwitchesTheClickedOne)
{
    auto owned = std::make_unique<ListedInputs>();
    auto& inputs = *owned;
    inputs.list.add ({ "Pedal board", "pedal-1" });
    MidiPanel panel ("CindralBass", "", std::move (owned));
    EXPECT_EQ (panel.getWidth(), 720);
    EXPECT_EQ (panel.getHeight(), 74);
    ASSERT_EQ (panel.inputs.size(), 1u);

    inputs.list.add ({ "Keys", "keys-7" });
    panel.poll();
    ASSERT_EQ (panel.inputs.size(), 2u);
    EXPECT_EQ (panel.inputs[1], std::make_pair (juce::String ("Keys"), juce::String ("keys-7")));
    EXPECT_EQ (panel.getHeight(), 104);
    EXPECT_EQ (panel.saveKey.getBounds(), juce::Rectangle<int> (618, 66, 86, 28));
    EXPECT_EQ (panel.copyKey.getBounds(), juce::Rectangle<int> (522, 66, 86, 28));

    panel.mouseDown (pressAt (panel, { 100.0f, 70.0f })); // the second row
    EXPECT_EQ (inputs.enabled, juce::StringArray ({ "keys-7" }));
    EXPECT_EQ (inputs.saves, 1);
    EXPECT_EQ (panel.inputOn, (std::vector<bool> { false, true }));
    EXPECT_EQ (panel.hoverRow, 1);
    panel.mouseDown (pressAt (panel, { 315.0f, 70.0f })); // beside the rows
    EXPECT_EQ (inputs.saves, 1);

    inputs.list.remove (0);
    panel.poll();
    ASSERT_EQ (panel.inputs.size(), 1u);
    EXPECT_EQ (panel.inputOn, std::vector<bool> { true });
    EXPECT_EQ (panel.hoverRow, -1);
}

TEST (MidiPanel, withoutAHolderShowsTheSheetAlone)
{
    auto owned = std::make_unique<ListedInputs>();
    owned->holder = false;
    MidiPanel panel ("CindralBass", sheet, std::move (owned));
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), panel.sheetHeight + 58);
    EXPECT_EQ (panel.saveKey.getX(), 298);
    EXPECT_TRUE (panel.inputs.empty());
}

TEST (MidiPanel, savesTheSheetWithLineFeedsAndSaysWhenItCannot)
{
    SaveAnswer services;
    const ScopedUiServices scope (services);
    MidiPanel panel ("CindralBass", sheet, std::make_unique<ListedInputs>());

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("midi-sheet");
    folder.deleteRecursively();
    folder.createDirectory();
    services.answer = folder.getChildFile ("commands.txt");
    panel.saveCommands();
    EXPECT_EQ (services.asked.title, "Save the MIDI commands");
    EXPECT_EQ (services.asked.patterns, "*.txt");
    EXPECT_EQ (services.asked.start.getFileName(), "CindralBass MIDI commands.txt");
    EXPECT_EQ (panel.saveKey.tempWord, "Saved");
    juce::MemoryBlock written;
    services.answer.loadFileAsData (written);
    EXPECT_EQ (written.toString(), "MIDI control\n\nPrograms pick channels.\nPC n\t channel n + 1 \nCC 20\tswitch\nCC 21\thigh-pass\nCC 22 low-pass\n");

    // A folder that cannot be written (a file stands where it should be, which even the
    // administrator cannot write into): the key says so and the earlier file is untouched.
    const auto blocker = folder.getChildFile ("not a folder");
    blocker.replaceWithText ("kept");
    services.answer = blocker.getChildFile ("commands.txt");
    panel.saveCommands();
    EXPECT_EQ (panel.saveKey.tempWord, "Not saved");
    EXPECT_EQ (blocker.loadFileAsString(), "kept");
    EXPECT_TRUE (folder.getChildFile ("commands.txt").existsAsFile());
    folder.deleteRecursively();
}

// A command table's number column is as wide as its widest number and a gap; its descriptions go
// side by side in two columns when the widest fits there beside its number, else down one column,
// where a description too long for the line wraps at its words. Every word the panel draws shows
// whole in its cell.
TEST (MidiPanel, fitsItsTableToItsWidestEntriesAndWrapsOnlyWhatCannotFit)
{
    using kestrune::testing::LetteringRecorder;
    struct Case
    {
        const char* name;
        const char* sheet;
        bool twoColumns;
        int wrappedRow; // a command whose description takes more than one line; -1 for none
    };
    const Case cases[] {
        { "short entries", "PC n\tchannel\nCC 7\tvolume\nCC 20\tswitch\n", true, -1 },
        { "a long number", "PC n\tchannel\nCC 127\tlast\nCC 20\tswitch\n", true, -1 },
        { "a long description",
          "PC n\tchannel n, the first at 0\nCC 20\tthe switch of an edition that has one, which none of these has\nCC 7\tvolume\n", false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto inputs = std::make_unique<ListedInputs>();
        inputs->holder = false;
        MidiPanel panel ("CindralBass", c.sheet, std::move (inputs));
        std::vector<const MidiPanel::CommandRow*> commands;
        for (const auto& row : panel.rows)
            if (row.kind == MidiPanel::CommandRow::command)
                commands.push_back (&row);
        ASSERT_EQ (commands.size(), 3u);

        const auto font = face::kernedFont (13.0f, 0.08f);
        float widest = 0.0f;
        for (const auto* row : commands)
            widest = std::max (widest, wendmark::appkit::textWidth (font, row->text.toUpperCase()));
        for (size_t i = 0; i < commands.size(); ++i)
        {
            const auto& row = *commands[i];
            EXPECT_GE (static_cast<float> (row.cell), widest + 12.0f) << row.text;
            EXPECT_LE (row.x + row.cell + row.detailWidth, 368) << row.text;
            EXPECT_EQ (row.lines.joinIntoString (" "), row.detail);
            EXPECT_EQ (row.lines.size() > 1, static_cast<int> (i) == c.wrappedRow) << row.text;
        }
        EXPECT_EQ (commands[2]->x, c.twoColumns ? 184 : 0);
        EXPECT_EQ (panel.sheetHeight, (c.twoColumns ? 40 : commands[2]->y + 20) + 10); // and the empty last line

        for (const auto& text : LetteringRecorder::textsOf (panel))
            EXPECT_LE (LetteringRecorder::widthOf (text), text.box.getWidth() + 0.05f) << text.text << " is cut";
    }
}
