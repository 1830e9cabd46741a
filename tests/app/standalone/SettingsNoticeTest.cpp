// Each edition's editor in its application, with the machine settings' folder taken by a file (a
// folder that cannot be made stops the superuser too): a choice made in the editor's tuner menu
// holds, and the write that failed is said once on standard error and once in the editor's own
// warning (edition A's top-bar notice, a console's warning box), naming the file and why.
#include "CapturedErrors.h"
#include "EditionArt.h"
#include "MessageLoop.h"
#include "StandaloneFixture.h"

#include "chrome/UiServices.h"
#include "face/Console.h"
#include "faceplate/AmpEditor.h"
#include "faceplate/EditorMenus.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "processor/SettingsWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace unsavednotice
{
using namespace kestruneamp;

// The warnings a console opens, as the user would read them; every other dialog is left unanswered.
struct HeardWarnings final : UiServices
{
    void showMessage (juce::Component&, bool warning, const juce::String& title, const juce::String& message) override
    {
        if (warning)
            heard.add (title + "\n" + message);
    }
    void askQuestion (juce::Component&, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                      std::function<void (bool)>) override
    {
    }
    void askText (juce::Component&, const juce::String&, const juce::String&, std::function<void (const juce::String&)>) override {}
    void chooseFiles (ChooserSlot&, const FileQuery&, std::function<void (const juce::Array<juce::File>&)>) override {}
    bool openPage (const juce::String&) override { return false; }

    juce::StringArray heard;
};

// Runs the action of the menu item with the text, in the menu or any of its submenus.
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

int itemId (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}

struct Edition
{
    const char* code;
    const char* name;
    // Makes the editor's warnings heard, then chooses the strobe display in its tuner menu.
    std::function<void (juce::AudioProcessorEditor&, AmpProcessor&, juce::StringArray& heard)> chooseStrobe;
};

void PrintTo (const Edition& edition, std::ostream* out)
{
    *out << edition.name;
}

class EditorSettingsNotice : public testing::TestWithParam<Edition>
{
};
} // namespace unsavednotice

using namespace unsavednotice;

TEST_P (EditorSettingsNotice, aSettingThatCannotBeWrittenHoldsAndIsSaidOnceOnStandardErrorAndInTheEditor)
{
    const auto& edition = GetParam();
    const kestrune::testing::EditionArt art;
    kestrune::testing::StandaloneFixture fixture (edition.code);
    fixture.startHolder();
    auto& amp = fixture.amp();
    const auto& store = wendmark::appkit::SettingsStore::forProduct (amp.getProduct());
    const auto file = store.settingsFile();
    ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
    ASSERT_TRUE (file.getParentDirectory().replaceWithText ("a file where the folder belongs"));

    HeardWarnings services;
    const ScopedUiServices installed (services);
    std::unique_ptr<juce::AudioProcessorEditor> editor (amp.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const kestrune::testing::CapturedErrors errors;
    edition.chooseStrobe (*editor, amp, services.heard);
    EXPECT_EQ (*prefs::tunerDisplay (amp.getProduct()), 1) << "the choice holds in the running program";

    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&services] { return ! services.heard.isEmpty(); }, 10000))
        << "no warning in the editor within 10 s";
    const auto reason = juce::String ("its folder could not be made: File exists");
    EXPECT_EQ (services.heard, juce::StringArray ("Settings not saved\n" + file.getFullPathName() + "\n\nIts folder could not be made: File exists.\n\n"
                                                  + "What you changed holds until the program ends, and is lost then."));
    EXPECT_EQ (errors.lines(), std::vector<std::string> { wendmark::appkit::unsavedLine (wendmark::appkit::UnsavedSettings { edition.name, file, reason }).toStdString() });

    edition.chooseStrobe (*editor, amp, services.heard);
    EXPECT_TRUE (wendmark::appkit::takeUnsavedNotice() == std::nullopt) << "a second failed write is not said again";
    EXPECT_EQ (errors.lines().size(), 1u);
    editor = nullptr;
}

INSTANTIATE_TEST_SUITE_P (Editions, EditorSettingsNotice,
                          testing::Values (Edition { "Kzex", "KestruneBass",
                                                     [] (juce::AudioProcessorEditor& editor, AmpProcessor& amp, juce::StringArray& heard) {
                                                         dynamic_cast<AmpEditor&> (editor).topBar().showNotice =
                                                             [&heard] (const juce::String& title, const juce::String& message) {
                                                                 heard.add (title + "\n" + message);
                                                             };
                                                         editormenus::applyTunerChoice (
                                                             amp, itemId (editormenus::tunerMenu (amp.getProduct(), false), "Strobe"));
                                                     } },
                                           Edition { "Cqlm", "CindralBass",
                                                     [] (juce::AudioProcessorEditor& editor, AmpProcessor&, juce::StringArray&) {
                                                         auto& console = dynamic_cast<face::Console&> (editor);
                                                         ASSERT_TRUE (choose (console.buildTunerMenu(), "Strobe"));
                                                     } }));
