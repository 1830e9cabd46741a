#include "../../engine/cabir/IrFileBytes.h"
#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"

#include "cabir/IrLibrary.h"
#include "chrome/Chrome.h"
#include "chrome/PresetFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

#include <deque>

using namespace kestruneamp;
using kestrune::testing::MenuCatcher;
using kestrune::testing::menuLines;
using Lines = std::vector<std::string>;
using wendmark::appkit::chrome::RegisterButton;

namespace
{
// Edition A's record under a name no other processor of this process uses, so each test has its
// own preset folder and settings.
const Product& freshProduct (std::int32_t chainKind = 1)
{
    static std::deque<std::string> names;
    static std::deque<Product> products;
    names.push_back ("ChromeBar" + std::to_string (names.size()));
    auto record = editions::kestruneBass();
    record.name = names.back().c_str();
    record.chainKind = chainKind;
    products.push_back (record);
    return products.back();
}

float plainValue (AmpProcessor& processor, const char* id)
{
    auto* p = processor.parameter (id);
    return p->convertFrom0to1 (p->getValue());
}

void setPlain (AmpProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameter (id);
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}

// A bass-chain processor with its top bar laid out at 1000 × 68; notices and name prompts are
// caught instead of shown.
struct ChromeFixture : ::testing::Test
{
    ChromeFixture()
    {
        bar.setSize (1000, 68);
        bar.showNotice = [this] (const juce::String& title, const juce::String& message) { notices.add (title + "|" + message); };
        bar.askName = [this] (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> done) {
            prompts.add (title + "|" + initial);
            answer = std::move (done);
        };
    }

    Workspace& workspace() { return processor.workspace(); }
    PresetFolder folder() const { return PresetFolder (processor.getProduct().name); }

    // Chooses the preset menu's item with the text.
    void choose (const juce::String& text)
    {
        MenuCatcher catcher;
        bar.showPresetMenu();
        ASSERT_EQ (catcher.shown.size(), 1u);
        for (juce::PopupMenu::MenuItemIterator it (catcher.last().menu); it.next();)
            if (it.getItem().text == text)
            {
                catcher.last().choose (it.getItem().itemID);
                return;
            }
        FAIL() << "no item " << text;
    }

    Lines presetMenu()
    {
        MenuCatcher catcher;
        bar.showPresetMenu();
        return menuLines (catcher.last().menu);
    }

    // Saves the live state as a preset through the menu's "Save as…".
    void saveAs (const juce::String& name)
    {
        choose (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"));
        ASSERT_TRUE (answer);
        answer (name);
        answer = nullptr;
    }

    AmpProcessor processor { freshProduct() };
    Chrome bar { processor };
    juce::StringArray notices, prompts;
    std::function<void (const juce::String&)> answer;
};
} // namespace

TEST (ChromeLayout, givesTheRegistersTheirStripBetweenTheUndoPairAndThePresetCell)
{
    const auto l = Chrome::layout (1000, 68, 300, 4);
    EXPECT_EQ (l.plate, juce::Rectangle<int> (0, 0, 300, 68));
    EXPECT_EQ (l.undo, juce::Rectangle<int> (313, 3, 28, 28));
    EXPECT_EQ (l.redo, juce::Rectangle<int> (347, 3, 28, 28));
    EXPECT_EQ (l.settings, juce::Rectangle<int> (964, 2, 32, 30));
    EXPECT_EQ (l.fullScreen, juce::Rectangle<int> (924, 2, 32, 30));
    EXPECT_EQ (l.strip, 124);
    ASSERT_EQ (l.registers.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (l.registers[i], juce::Rectangle<int> (394 + 28 * static_cast<int> (i), 3, 24, 28));
    EXPECT_EQ (l.cell, juce::Rectangle<int> (517, 2, 390, 30));

    // A plate wider than the bar allows is cut to leave 360 pixels; a low bar lifts nothing above 0.
    EXPECT_EQ (Chrome::layout (1000, 68, 900, 4).plate.getWidth(), 640);
    const auto low = Chrome::layout (400, 20, 10, 4);
    EXPECT_EQ (low.undo.getY(), -4);
    for (const auto& r : low.registers)
        EXPECT_GE (r.getWidth(), 0);
}

TEST_F (ChromeFixture, startsAsDefaultWithItsWidgetsInOrderAndFollowsTheWorkspace)
{
    EXPECT_EQ (bar.currentPresetName(), "Default");
    EXPECT_EQ (bar.presetCell.item.getButtonText(), "Default");
    EXPECT_EQ (bar.getChildComponent (0), &bar.brand);
    EXPECT_EQ (bar.getChildComponent (bar.getNumChildComponents() - 1), &bar.presetCell);
    EXPECT_EQ (bar.brand.title, processor.getProduct().name);
    EXPECT_TRUE (bar.brand.url.endsWith ("utm_medium=plugin"));
    EXPECT_TRUE (bar.registers[0]->getToggleState());
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_EQ (bar.brandMarkHeight(), 68);
    EXPECT_EQ (bar.setupButtonBounds(), bar.settingsButton.getBounds());

    workspace().beginEdit ("Drive");
    setPlain (processor, "gate_on", 1.0f);
    workspace().endEdit();
    EXPECT_TRUE (bar.undoButton.isEnabled());
    EXPECT_TRUE (bar.registers[0]->hasHistory);

    // Another register with a dot does not enable undo for the current one.
    workspace().selectSlot (1);
    EXPECT_TRUE (bar.registers[1]->getToggleState());
    EXPECT_FALSE (bar.registers[0]->getToggleState());
    EXPECT_TRUE (bar.registers[0]->hasHistory);
    EXPECT_FALSE (bar.undoButton.isEnabled());
}

TEST_F (ChromeFixture, theTopBarAtItsEditorSizeMatchesItsGoldenImage)
{
    workspace().beginEdit ("Drive");
    setPlain (processor, "gate_on", 1.0f);
    workspace().endEdit();
    workspace().selectSlot (2);
    bar.registers[3]->itemDragEnter ({ RegisterButton::dragDescription (2), nullptr, {} });
    bar.brand.title = "KestruneBass"; // the product's own name, not the test's
    bar.resized();

    juce::Component back;
    back.setOpaque (true);
    back.setSize (1000, 68);
    back.addAndMakeVisible (bar);
    auto image = kestrune::testing::blankImage (1000, 68);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff111119));
    }
    const auto painted = kestrune::testing::paintComponent (bar);
    {
        juce::Graphics g (image);
        g.drawImageAt (painted, 0, 0);
    }
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("top-bar-1000x68.png")));
}

TEST_F (ChromeFixture, theDestructorLetsGoOfTheWorkspace)
{
    {
        Chrome second (processor);
        EXPECT_TRUE (static_cast<bool> (workspace().onHistoryChanged));
    }
    EXPECT_FALSE (static_cast<bool> (workspace().onHistoryChanged));
}

TEST_F (ChromeFixture, registersSelectCopyAndRefuseADropOnThemselves)
{
    auto& c = *bar.registers[2];
    EXPECT_EQ (c.getButtonText(), "C");
    EXPECT_FALSE (c.isInterestedInDragSource ({ RegisterButton::dragDescription (2), nullptr, {} }));
    EXPECT_FALSE (c.isInterestedInDragSource ({ "something else:1", nullptr, {} }));
    EXPECT_TRUE (c.isInterestedInDragSource ({ RegisterButton::dragDescription (0), nullptr, {} }));

    // C holds a state of its own; dropping C on A copies it into A.
    workspace().selectSlot (2);
    setPlain (processor, "cab_mix", 20.0f);
    workspace().selectSlot (0);
    setPlain (processor, "cab_mix", 70.0f);
    auto& a = *bar.registers[0];
    a.itemDragEnter ({ RegisterButton::dragDescription (2), nullptr, {} });
    EXPECT_TRUE (a.dropHover);
    a.itemDropped ({ RegisterButton::dragDescription (2), nullptr, {} });
    EXPECT_FALSE (a.dropHover);
    EXPECT_FLOAT_EQ (plainValue (processor, "cab_mix"), 20.0f);
    ASSERT_FALSE (workspace().activeHistory().undoSteps.empty());
    EXPECT_EQ (workspace().activeHistory().undoSteps.back().kind, Workspace::Step::slotStore);

    bar.registers[1]->triggerClick();
    kestrune::testing::drainMessages();
    EXPECT_EQ (workspace().activeSlot(), 1);
}

TEST_F (ChromeFixture, aPressMovingSixPixelsStaysAClickAndSevenStartADrag)
{
    auto& b = *bar.registers[1];
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> at, bool dragged) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &b, &b, now,
                                 { 5.0f, 5.0f }, now, 1, dragged);
    };

    for (const auto& [distance, drags] : std::vector<std::pair<float, bool>> { { 6.0f, false }, { 7.0f, true } })
    {
        int clicks = 0;
        b.onClick = [&clicks] { ++clicks; };
        b.mouseDown (event ({ 5.0f, 5.0f }, false));
        b.mouseDrag (event ({ 5.0f + distance, 5.0f }, true));
        EXPECT_EQ (b.dragging, drags) << distance;
        b.mouseUp (event ({ 5.0f + distance, 5.0f }, true));
        EXPECT_FALSE (b.dragging);
        if (drags)
        {
            EXPECT_EQ (clicks, 0);
        }
    }

    // A popup press asks for the menu and never clicks.
    int popups = 0;
    b.onPopup = [&popups] { ++popups; };
    b.mouseDown (kestrune::testing::mouseEventAt (b, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (popups, 1);
}

TEST_F (ChromeFixture, theRegisterMenuCopiesToEachOtherSlotAndANeverFilledSlotGetsNoDot)
{
    MenuCatcher catcher;
    bar.showRegisterMenu (1);
    ASSERT_EQ (catcher.shown.size(), 1u);
    EXPECT_EQ (menuLines (catcher.last().menu), (Lines { "Copy B to A #1", "Copy B to C #3", "Copy B to D #4" }));

    // B never held a state: copying it stores nothing.
    catcher.last().choose (4);
    EXPECT_FALSE (workspace().slot (3).has_value());

    bar.showRegisterMenu (0);
    EXPECT_EQ (menuLines (catcher.last().menu).back(), "Copy A to D #4");
    catcher.last().choose (4);
    ASSERT_TRUE (workspace().slot (3).has_value());
    EXPECT_TRUE (workspace().history (3).undoSteps.empty());
    EXPECT_FALSE (bar.registers[3]->hasHistory);
}

TEST_F (ChromeFixture, thePresetMenuOfAnEmptyFolderOffersSavingAndReset)
{
    EXPECT_EQ (presetMenu(), (Lines { "No presets yet #-1 disabled", "---", "Save #1", "Save as\xe2\x80\xa6 #2", "---",
                                      "Delete #3 disabled", "---", "Reset to default #4" }));

    // "Save" of a name without a file asks for a name, starting from the current one.
    choose ("Save");
    EXPECT_EQ (prompts, juce::StringArray ("Save preset|Default"));
    answer ("Low End");
    EXPECT_EQ (bar.currentPresetName(), "Low End");
    EXPECT_EQ (bar.presetCell.item.getButtonText(), "Low End");
    EXPECT_EQ (presetMenu(), (Lines { "Low End #1 ticked", "---", "Save #2", "Save as\xe2\x80\xa6 #3", "---", "Delete #4",
                                      "---", "Reset to default #5" }));
}

TEST_F (ChromeFixture, savingAListedPresetRewritesItWithoutAPromptOrAStep)
{
    saveAs ("Low End");
    const auto file = folder().fileFor ("Low End");
    ASSERT_TRUE (file.existsAsFile());
    const auto written = folder().read ("Low End");
    EXPECT_EQ (written["product"].toString(), processor.getProduct().name);
    EXPECT_EQ (written["chain"].toString(), "bass");
    EXPECT_EQ (workspace().revision(), workspace().savedRevision());

    setPlain (processor, "cab_mix", 42.0f);
    workspace().flushPending();
    const auto steps = workspace().activeHistory().undoSteps.size();
    prompts.clear();
    choose ("Save");
    EXPECT_TRUE (prompts.isEmpty());
    EXPECT_EQ (workspace().activeHistory().undoSteps.size(), steps);
    const auto rewritten = folder().read ("Low End");
    EXPECT_FLOAT_EQ (static_cast<float> (savedstate::parameterChild (rewritten, "cab_mix")["value"]), 42.0f);
    EXPECT_EQ (folder().names(), juce::StringArray ("Low End"));
}

TEST_F (ChromeFixture, loadingIsOneNamedUndoStepAndUndoKeepsTheName)
{
    setPlain (processor, "cab_mix", 25.0f);
    saveAs ("Quarter");
    setPlain (processor, "cab_mix", 90.0f);
    workspace().flushPending();
    const auto before = workspace().activeHistory().undoSteps.size();

    choose ("Quarter");
    EXPECT_FLOAT_EQ (plainValue (processor, "cab_mix"), 25.0f);
    ASSERT_EQ (workspace().activeHistory().undoSteps.size(), before + 1);
    EXPECT_EQ (workspace().activeHistory().undoSteps.back().label, "Load Quarter");
    EXPECT_EQ (bar.currentPresetName(), "Quarter");
    EXPECT_FALSE (processor.parameters().state.hasProperty ("product"));

    bar.undoButton.triggerClick();
    kestrune::testing::drainMessages();
    EXPECT_FLOAT_EQ (plainValue (processor, "cab_mix"), 90.0f);
    EXPECT_EQ (bar.currentPresetName(), "Quarter");
    EXPECT_TRUE (bar.redoButton.isEnabled());
}

TEST_F (ChromeFixture, aPresetBringsItsEmbeddedResponseBackAsTheCabinetWhereTheTableLacksIt)
{
    const auto bytes = kestrune::testing::wavBytes (kestrune::testing::decay (200), { 24, false, 2, 44100.0 });
    const auto file = device::IrLibrary::userFolder ("Bass IRs").getChildFile ("preset cab.wav");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (processor.loadUserIrFile (file));
    saveAs ("Own Cab");
    file.deleteFile(); // another machine, without the file

    AmpProcessor other { processor.getProduct() };
    Chrome otherBar { other };
    ASSERT_EQ (other.embeddedIrs().find (EmbeddedIrs::keyOf (bytes)), nullptr);
    otherBar.loadPreset ("Own Cab");
    const auto choice = other.currentCabIr();
    ASSERT_NE (choice.embedded, nullptr);
    EXPECT_EQ (*choice.embedded, bytes);
    EXPECT_EQ (choice.name, "preset cab");
}

TEST_F (ChromeFixture, aGuitarPresetInABassEditionIsRefusedWithANotice)
{
    auto tree = processor.parameters().copyState();
    savedstate::parameterChild (tree, "cab_mix").setProperty ("value", 5.0f, nullptr);
    tree.setProperty ("chain", "guitar", nullptr);
    ASSERT_TRUE (folder().write ("Six String", tree));
    const auto state = processor.parameters().copyState();

    choose ("Six String");
    EXPECT_EQ (notices, juce::StringArray ("Not loaded|Six String\n\nThis preset is another amp's: a guitar amp's."));
    EXPECT_TRUE (processor.parameters().copyState().isEquivalentTo (state));
    EXPECT_EQ (bar.currentPresetName(), "Default");
    EXPECT_TRUE (workspace().activeHistory().undoSteps.empty());
}

TEST_F (ChromeFixture, aFileWhoseRootIsNotAParameterStateLoadsNothing)
{
    auto tree = processor.parameters().copyState();
    savedstate::parameterChild (tree, "cab_mix").setProperty ("value", 5.0f, nullptr);
    juce::ValueTree workspaceRoot ("Workspace");
    workspaceRoot.setProperty ("chain", "bass", nullptr);
    workspaceRoot.appendChild (tree, nullptr);
    ASSERT_TRUE (folder().write ("Whole Workspace", workspaceRoot));
    const auto state = processor.parameters().copyState();

    choose ("Whole Workspace");
    EXPECT_TRUE (processor.parameters().copyState().isEquivalentTo (state));
    EXPECT_EQ (bar.currentPresetName(), "Default");
    EXPECT_TRUE (workspace().activeHistory().undoSteps.empty());
}

TEST_F (ChromeFixture, deletingKeepsTheStateAndShowsDefault)
{
    setPlain (processor, "cab_mix", 33.0f);
    saveAs ("Gone");
    choose ("Delete");
    EXPECT_FALSE (folder().fileFor ("Gone").exists());
    EXPECT_EQ (bar.currentPresetName(), "Default");
    EXPECT_FLOAT_EQ (plainValue (processor, "cab_mix"), 33.0f);

    // A file already gone still resets the name.
    saveAs ("Again");
    folder().fileFor ("Again").deleteFile();
    bar.deletePreset();
    EXPECT_EQ (bar.currentPresetName(), "Default");
}

TEST_F (ChromeFixture, aNameWithASlashShowsItButIsListedWithoutIt)
{
    saveAs ("Slap/Pop");
    EXPECT_EQ (bar.currentPresetName(), "Slap/Pop");
    EXPECT_EQ (presetMenu(), (Lines { "SlapPop #1", "---", "Save #2", "Save as\xe2\x80\xa6 #3", "---", "Delete #4 disabled",
                                      "---", "Reset to default #5" }));
}

TEST_F (ChromeFixture, resetAppliesTheResetValuesAsOneStep)
{
    setPlain (processor, "reverb_mix", 80.0f);
    setPlain (processor, "delay_mix", 60.0f);
    setPlain (processor, "cab_mix", 10.0f);
    saveAs ("Wet");
    workspace().flushPending();
    const auto before = workspace().activeHistory().undoSteps.size();

    choose ("Reset to default");
    EXPECT_FLOAT_EQ (plainValue (processor, "reverb_mix"), 30.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "delay_mix"), 0.0f);
    EXPECT_FLOAT_EQ (processor.parameter ("cab_mix")->getValue(), processor.parameter ("cab_mix")->getDefaultValue());
    EXPECT_EQ (plainValue (processor, "stereo_mode"), 0.0f);
    ASSERT_EQ (workspace().activeHistory().undoSteps.size(), before + 1);
    EXPECT_EQ (workspace().activeHistory().undoSteps.back().label, "Reset to default");
    EXPECT_EQ (bar.currentPresetName(), "Default");
}

TEST_F (ChromeFixture, aLoadOrResetWhileAnEditIsOpenClosesItAsAStepOfItsOwnFirst)
{
    saveAs ("Kept");
    for (const bool loads : { false, true })
    {
        SCOPED_TRACE (loads ? "load" : "reset");
        workspace().flushPending();
        const auto steps = workspace().activeHistory().undoSteps.size();

        // A tap-tempo run still open when the sound is replaced.
        workspace().beginEdit ("Tap tempo");
        setPlain (processor, "delay_bpm", 90.0f);
        choose (loads ? "Kept" : "Reset to default");

        EXPECT_EQ (workspace().editDepthNow(), 0);
        const auto& undo = workspace().activeHistory().undoSteps;
        ASSERT_EQ (undo.size(), steps + 2);
        EXPECT_EQ (undo[steps].label, "Tap tempo");

        // The run's later end finds nothing open, and a knob turned afterwards is recorded again.
        workspace().endEdit();
        setPlain (processor, "comp_threshold", loads ? -30.0f : -20.0f);
        workspace().flushPending();
        EXPECT_EQ (undo.size(), steps + 3);
    }
}
