#include "StandaloneInputLines.h"

#include "faceplate/EditorMenus.h"
#include "standalone/InputPicker.h"

namespace kestruneamp
{
namespace
{
// The input menu's view of the process's picker, asked afresh at every call: once the picker is
// gone (application shutdown) it has no inputs and the menu is the plug-in's.
class PickerLines final : public editormenus::StandaloneInputPicker
{
public:
    int inputCount() const override
    {
        const auto* picker = standaloneInputs::picker();
        return picker != nullptr ? picker->inputCount() : 0;
    }
    juce::String currentText() const override
    {
        const auto* picker = standaloneInputs::picker();
        return picker != nullptr ? picker->choiceText() : juce::String();
    }
    bool isStereo() const override
    {
        const auto* picker = standaloneInputs::picker();
        return picker != nullptr && picker->stereo();
    }
    std::unique_ptr<juce::PopupMenu::CustomComponent> makeInputList() override
    {
        auto* picker = standaloneInputs::picker();
        return picker != nullptr ? picker->makeListItem() : nullptr;
    }
};
} // namespace

void connectStandaloneInputPicker()
{
    standaloneInputs::installPicker();
    if (standaloneInputs::picker() == nullptr)
        return;
    static PickerLines lines;
    editormenus::setStandaloneInputPicker (&lines);
}
} // namespace kestruneamp
