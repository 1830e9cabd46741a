#include "TextPrompt.h"

namespace wendmark::appkit
{
juce::Component::SafePointer<juce::AlertWindow> textPrompt (const juce::String& title, const juce::String& initialText,
                                                            std::function<void (const juce::String&)> callback,
                                                            juce::Component* associated)
{
    auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, associated);
    window->addTextEditor ("v", initialText);

    auto* field = window->getTextEditor ("v");
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2b2f36));
    field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff808080));
    field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff9778ff));
    field->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    field->setSelectAllWhenFocused (true);

    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window is still there when its callback runs, and deleted right after it.
    juce::Component::SafePointer<juce::AlertWindow> handle (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([handle, callback = std::move (callback)] (int result) {
                                 if (result != 1 || handle == nullptr || ! callback)
                                     return;
                                 const auto text = handle->getTextEditorContents ("v").trim();
                                 if (text.isNotEmpty())
                                     callback (text);
                             }),
                             true);
    window->toFront (true);
    field->grabKeyboardFocus();
    return handle;
}
} // namespace wendmark::appkit
