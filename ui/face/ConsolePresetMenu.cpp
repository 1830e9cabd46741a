// The console's preset menu (load, save, save as, rename, delete, init) and its drive menu with
// the capture export.
#include "CabinetFiles.h"
#include "CaptureExport.h"
#include "Console.h"
#include "ConsoleParameters.h"

#include "chrome/UiServices.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"
#include "processor/SettingsStore.h"
#include "tables/ConsoleKeys.h"

namespace kestruneamp::face
{
namespace
{
constexpr int saveId = 1, saveAsId = 2, renameId = 3, deleteId = 4, initId = 5, firstPresetId = 100;

const juce::String saveAsText = juce::String (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6"));
const juce::String renameText = juce::String (juce::CharPointer_UTF8 ("Rename\xe2\x80\xa6"));
} // namespace

juce::PopupMenu Console::buildPresetMenu()
{
    const auto names = presetSide.location().names();
    const auto current = presetSide.currentName();
    const bool exists = presetSide.exists (current);

    juce::PopupMenu menu;
    if (current.isEmpty())
        menu.addSectionHeader ("No preset");
    else
        menu.addSectionHeader (presetSide.isChanged() ? current + "  (changed)" : current);
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (consoleItem (names[i], firstPresetId + i, names[i] == current, true));
    menu.addSeparator();
    menu.addItem (consoleItem ("Save", saveId, false, true));
    menu.addItem (consoleItem (saveAsText, saveAsId, false, true));
    menu.addItem (consoleItem (renameText, renameId, false, exists));
    menu.addItem (consoleItem ("Delete", deleteId, false, exists));
    menu.addSeparator();
    menu.addItem (consoleItem ("Init", initId, false, true));
    return menu;
}

void Console::showPresetMenu()
{
    const auto names = presetSide.location().names();
    const auto current = presetSide.currentName();
    const bool exists = presetSide.exists (current);
    showMenuAsync (buildPresetMenu(), juce::PopupMenu::Options().withTargetComponent (&presetLegend),
                   [weak = juce::WeakReference<Console> (this), names, current, exists] (int chosen) {
                       if (auto* console = weak.get())
                           console->presetChosen (chosen, names, current, exists);
                   });
}

void Console::savePresetAs (const juce::String& name)
{
    // A name that gives a file name but would not be written is the one failure said out loud.
    const auto legal = juce::File::createLegalFileName (name);
    if (! presetSide.save (name) && legal.isNotEmpty() && ! legal.startsWithChar ('.'))
        uiServices().showMessage (*this, true, "Not saved", presetSide.location().fileFor (name).getFullPathName());
}

void Console::presetChosen (int chosen, const juce::StringArray& names, const juce::String& current, bool exists)
{
    if (chosen == 0)
        return;
    endTap();
    const juce::WeakReference<Console> weak (this);

    if (chosen == saveId && exists)
    {
        savePresetAs (current);
    }
    else if (chosen == saveId || chosen == saveAsId)
    {
        uiServices().askText (*this, "Save preset", current, [weak] (const juce::String& typed) {
            if (auto* console = weak.get())
            {
                console->savePresetAs (typed.trim());
                console->timerCallback();
            }
        });
    }
    else if (chosen == renameId)
    {
        uiServices().askText (*this, "Rename preset", current, [weak] (const juce::String& typed) {
            if (auto* console = weak.get())
            {
                console->presetSide.rename (typed.trim());
                console->timerCallback();
            }
        });
    }
    else if (chosen == deleteId)
    {
        uiServices().askQuestion (*this, "Delete preset", "Delete \"" + current + "\"? Its file is removed for good.", "Delete", "Cancel",
                                  [weak] (bool remove) {
                                      auto* console = weak.get();
                                      if (! remove || console == nullptr)
                                          return;
                                      auto& presets = console->presetSide;
                                      const auto now = presets.currentName();
                                      if (presets.exists (now) && presets.location().fileFor (now).deleteFile())
                                          presets.remember ({});
                                      console->timerCallback();
                                  });
    }
    else if (chosen == initId)
    {
        presetSide.init();
    }
    else if (chosen >= firstPresetId)
    {
        loadPreset (names[chosen - firstPresetId]);
    }
    timerCallback();
}

void Console::loadPreset (const juce::String& name)
{
    if (presetSide.load (name) == channels::Presets::Loaded::refused)
        uiServices().showMessage (*this, true, "Not loaded", name + "\n\nThis preset is another amp's, or no preset at all.");
}

//==============================================================================
juce::PopupMenu Console::buildDriveMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("DRIVE TURNS");
    const juce::WeakReference<Console> weak (this);
    for (int i = 0; i < driveTurnChoices.size(); ++i)
    {
        auto item = consoleItem (driveTurnChoices[i], i + 1, (i == 1) == driveSteps, true);
        item.action = [weak, i] {
            if (auto* console = weak.get())
                console->setDriveSteps (i == 1);
        };
        menu.addItem (std::move (item));
    }
    menu.addSeparator();
    auto exportItem = consoleItem (driveSteps ? "Save the current sound as .nam..." : "Save the nearest capture as .nam...",
                                   driveTurnChoices.size() + 1, false, true);
    exportItem.action = [weak] {
        if (auto* console = weak.get())
            console->saveCapture();
    };
    menu.addItem (std::move (exportItem));
    return menu;
}

void Console::showDriveMenu()
{
    endTap();
    showAtMouse (buildDriveMenu());
}

void Console::saveCapture()
{
    const auto& block = processor.capturedBlock();
    const auto& pair = block.player().stagePair();
    auto capture = captureToExport (block.devices(), block.selectedIndex(), pair.fileA, pair.fileB, pair.mixToB,
                                    processor.getProduct().name);
    if (! capture)
        return;

    const UiServices::FileQuery query { "Save the capture",
                                        rememberedFolder (processor.getProduct(), keys::captureFolder).getChildFile (capture->fileName), "*.nam",
                                        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting };
    uiServices().chooseFiles (captureChooser, query, [weak = juce::WeakReference<Console> (this), data = std::move (capture->data)] (const juce::Array<juce::File>& chosen) {
        auto* console = weak.get();
        if (console == nullptr || chosen.isEmpty())
            return;
        const auto target = chosen.getFirst();
        wendmark::appkit::SettingsStore::forProduct (console->processor.getProduct())
            .set (keys::captureFolder, target.getParentDirectory().getFullPathName());
        if (! target.replaceWithData (data.getData(), data.getSize()))
            uiServices().showMessage (*console, true, "Not saved", target.getFullPathName());
    });
}
} // namespace kestruneamp::face
