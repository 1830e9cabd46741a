#include "StandaloneWindow.h"

#include "WindowPlace.h"
#include "kit/FaceFocus.h"
#include "kit/ShowMenuAsync.h"

namespace kestruneamp::standalone
{
namespace
{
// The audio and MIDI settings: the device selector with the MIDI inputs, and the input mute.
class AudioSettingsPanel final : public juce::Component
{
public:
    AudioSettingsPanel (PluginHolder& holderToUse, std::function<void()> whenClosed)
        : holder (holderToUse),
          closed (std::move (whenClosed)),
          selector (holderToUse.deviceManager(), 0, 256, 0, 256, true, false, true, false)
    {
        addAndMakeVisible (selector);
        mute.setToggleState (holder.isInputMuted(), juce::dontSendNotification);
        mute.onClick = [this] { holder.setInputMuted (mute.getToggleState()); };
        addAndMakeVisible (mute);
        setSize (500, 480);
    }

    ~AudioSettingsPanel() override
    {
        holder.saveAudioDeviceState();
        closed();
    }

    void resized() override
    {
        auto area = getLocalBounds();
        mute.setBounds (area.removeFromBottom (36).reduced (16, 6));
        selector.setBounds (area);
    }

private:
    PluginHolder& holder;
    std::function<void()> closed;
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton mute { "Mute audio input" };
};

enum OptionsItem
{
    audioSettingsItem = 1,
    saveStateItem,
    loadStateItem,
    resetStateItem,
};
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, PluginHolder& holderToUse)
    : juce::DocumentWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false),
      holder (holderToUse)
{
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // The button never takes the keyboard from the editor, so that its keys act after the menu.
    options.setWantsKeyboardFocus (false);
    options.setMouseClickGrabsKeyboardFocus (false);
    Component::addAndMakeVisible (options);
    options.onClick = [this] { showOptionsMenu(); };

    openEditor();

    auto* settings = holder.settings();
    const bool placed = settings != nullptr && settings->containsKey ("windowX") && settings->containsKey ("windowY");
    const juce::Point<int> where = placed ? juce::Point<int> (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"))
                                          : juce::Point<int>();
    if (placed && juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (where))
        setTopLeftPosition (where);
    else
        centreWithSize (getWidth(), getHeight());

    // The desktop window is made only now, at the editor's size and in its place: made with the
    // window object, it stood at the framework's smallest size in the screen's corner for as long
    // as the editor took to build.
    addToDesktop();
    paintFirstPictureUnseen();
    setVisible (true);
}

StandaloneWindow::~StandaloneWindow()
{
    // Left open, the settings would go only when the framework shuts down, after the holder.
    delete audioSettings.getComponent();
    // Where the window stands, as the X server has it (the framework's copy of the place can lag
    // behind a move); in full screen the window, leaving it as the editor closes, goes back where
    // it stood, and the framework's copy is that place.
    const bool fullScreen = juce::Desktop::getInstance().getKioskModeComponent() == this;
    const auto shown = fullScreen ? std::nullopt : placeOnScreen (*this);
    closeEditor();
    holder.savePluginState();
    const auto place = shown.value_or (getPosition());
    if (auto* settings = holder.settings())
    {
        settings->setValue ("windowX", place.x);
        settings->setValue ("windowY", place.y);
    }
}

void StandaloneWindow::paintFirstPictureUnseen()
{
    // The framework's first paint of a window (the first since it last let its picture go) puts
    // the window at the framework's copy of its place once more. Made after the window shows, it
    // came while a console's scene still came up, before the framework had read the server's
    // notice of a move the user made meanwhile, and put the window back. Made here, while the
    // window is not yet on the screen, it puts the window where it already stands; one corner
    // point is enough, and the picture shown is painted whole as usual.
    if (auto* peer = getPeer())
    {
        peer->repaint ({ 0, 0, 1, 1 });
        peer->performAnyPendingRepaintsNow();
    }
}

void StandaloneWindow::openEditor()
{
    auto* processor = holder.processor();
    editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded() : nullptr);
    if (editor == nullptr)
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (*processor);

    setResizable (editor->isResizable(), false);
    if (auto* limits = editor->getConstrainer())
        setResizeLimits (limits->getMinimumWidth(), limits->getMinimumHeight() + getTitleBarHeight(),
                         limits->getMaximumWidth(), limits->getMaximumHeight() + getTitleBarHeight());
    setContentNonOwned (editor.get(), true);
}

void StandaloneWindow::closeEditor()
{
    // A console's window in full screen is the framework's kiosk: it leaves full screen before the
    // editor goes, back at the bounds it had before, since the editor out of the window can no
    // longer reach it, and a window deleted as the kiosk would be left to the framework, which puts
    // that kiosk back at its old bounds when the next window enters full screen.
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getKioskModeComponent() == this)
        desktop.setKioskModeComponent (nullptr, true);
    clearContentComponent();
    editor = nullptr; // tells the processor on its way out
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    options.setBounds (8, 6, 60, std::max (getTitleBarHeight() - 8, 1));
}

void StandaloneWindow::focusGained (FocusChangeType)
{
    // The window takes the keyboard when it becomes the active one; the editor's keys act only
    // while the editor holds it.
    if (editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}

void StandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (saveStateItem, "Save current state...");
    menu.addItem (loadStateItem, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetStateItem, "Reset to default state");

    juce::Component::SafePointer<StandaloneWindow> self (this);
    kestruneamp::showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (&options), [self] (int item) {
        if (self == nullptr)
            return;
        switch (item)
        {
            case audioSettingsItem:
                self->showAudioSettings();
                break;
            case saveStateItem:
                self->holder.askUserToSaveState (self->editorFocusTaker());
                break;
            case loadStateItem:
                self->holder.askUserToLoadState (self->editorFocusTaker());
                break;
            case resetStateItem:
                self->closeEditor();
                self->holder.resetToDefaultState();
                self->openEditor();
                break;
            default:
                break;
        }
    });
}

std::function<void()> StandaloneWindow::editorFocusTaker()
{
    // Posted: the dialog or chooser is still going when this is called.
    return [self = juce::Component::SafePointer<StandaloneWindow> (this)] {
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr && self->editor != nullptr)
                KeyboardReturn (self->editor.get())();
        });
    };
}

void StandaloneWindow::showAudioSettings()
{
    if (audioSettings != nullptr)
    {
        audioSettings->toFront (true);
        return;
    }
    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setOwned (new AudioSettingsPanel (holder, editorFocusTaker()));
    dialog.dialogTitle = "Audio/MIDI Settings";
    dialog.dialogBackgroundColour = dialog.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    audioSettings = dialog.launchAsync();
}
} // namespace kestruneamp::standalone
