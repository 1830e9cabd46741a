#include "Chrome.h"

#include "AppFont.h"
#include "ProductPage.h"
#include "kit/FaceplateTypeface.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"

#include <cmath>

namespace kestruneamp
{
using wendmark::appkit::chrome::ChromeTheme;
using wendmark::appkit::chrome::RegisterButton;

ChromeTheme Chrome::barTheme()
{
    ChromeTheme t;
    t.background = juce::Colour (0xff111119);
    t.fill = juce::Colour (0x00000000);
    t.accent = juce::Colour (0xff9778ff);
    t.mark = juce::Colour (0xffff8a3d);
    t.text = juce::Colour (0xffece9f6);
    t.dimText = juce::Colour (0xffa6a2bd);
    t.strongText = juce::Colour (0xffffffff);
    t.typeface = loadEmbeddedTypeface();
    t.tracking = 0.06f;
    return t;
}

Chrome::FullScreenIcon::FullScreenIcon() : juce::Button ("fullscreen")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Chrome::FullScreenIcon::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float a = down ? 1.0f : highlighted ? 0.95f
                                              : 0.7f;
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (std::lround (255.0f * a))));

    const float x = (static_cast<float> (getWidth()) - 15.0f) / 2.0f;
    const float y = (static_cast<float> (getHeight()) - 13.0f) / 2.0f;
    const float leg = 4.5f;
    juce::Path brackets;
    const auto corner = [&brackets, leg] (juce::Point<float> at, float dx, float dy) {
        brackets.startNewSubPath (at.translated (dx * leg, 0.0f));
        brackets.lineTo (at);
        brackets.lineTo (at.translated (0.0f, dy * leg));
    };
    corner ({ x, y }, 1.0f, 1.0f);
    corner ({ x + 15.0f, y }, -1.0f, 1.0f);
    corner ({ x, y + 13.0f }, 1.0f, -1.0f);
    corner ({ x + 15.0f, y + 13.0f }, -1.0f, -1.0f);
    g.strokePath (brackets, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

Chrome::Chrome (AmpProcessor& processorToUse)
    : processor (processorToUse), theme (barTheme()), presetCell (theme)
{
    const auto& product = processor.getProduct();
    brand.title = product.name;
    brand.url = productPageUrl (product, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    brand.byline = "by Vashtrel";
    brand.typeface = loadFaceplateTypeface();
    brand.textBandHeight = 34;
    brand.titleHeight = 26.0f;
    brand.bylineHeight = 16.0f;
    brand.bassRing = product.chainKind == 1;
    brand.accent = theme.accent;

    for (auto* button : { &undoButton, &redoButton, &settingsButton })
    {
        button->colour = theme.dimText;
        button->plateColour = theme.background;
        button->plate = false;
    }
    fullScreenButton.colour = juce::Colour (0xffa6a2bd);
    presetCell.setName (presetName);

    addAndMakeVisible (brand);
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (fullScreenButton);

    auto& workspace = processor.workspace();
    undoButton.onClick = [&workspace] { workspace.undo(); };
    redoButton.onClick = [&workspace] { workspace.redo(); };
    settingsButton.onClick = [this] {
        if (onSettings)
            onSettings (settingsButton.localPointToGlobal (juce::Point<int> (0, settingsButton.getHeight())));
    };
    fullScreenButton.onClick = [this] {
        if (onFullScreen)
            onFullScreen();
    };

    for (int i = 0; i < Workspace::slotCount; ++i)
    {
        auto button = std::make_unique<RegisterButton> (i);
        button->colours = theme;
        button->typeface = theme.typeface;
        button->textHeight = 14.5f;
        button->onClick = [&workspace, i] { workspace.selectSlot (i); };
        button->onPopup = [this, i] { showRegisterMenu (i); };
        button->onDropFrom = [&workspace] (int from, int to) { workspace.copySlot (from, to); };
        addAndMakeVisible (*button);
        registers.push_back (std::move (button));
    }
    addAndMakeVisible (presetCell);
    presetCell.onOpen = [this] { showPresetMenu(); };

    showNotice = [this] (const juce::String& title, const juce::String& message) { openNotice (title, message); };
    askName = [this] (const juce::String& title, const juce::String& initial, std::function<void (const juce::String&)> done) {
        openPrompt (title, initial, std::move (done));
    };

    workspace.onHistoryChanged = [this] { refreshRegisters(); };
    refreshRegisters();
}

Chrome::~Chrome()
{
    processor.workspace().onHistoryChanged = nullptr;
    // A prompt or notice still open goes with the bar; its callback finds the bar gone.
    if (openBox != nullptr)
        openBox->exitModalState (0);
}

Chrome::Layout Chrome::layout (int w, int h, int platePreferred, int registerCount)
{
    Layout l;
    const int b = std::min (platePreferred, w - 360);
    l.plate = { 0, 0, std::max (b, 0), h };

    // r is the width left; every widget's slot is taken from it.
    int r = std::max (w - b, 0);
    const int f = (34 - std::min (h, 34)) / 2;
    const int gap = std::min (r, 10);
    int x = b + gap;
    r -= gap;

    const int u = std::min (r, 34);
    l.undo = { x + 3, 3 - f, std::max (u, 6) - 6, 28 };
    const int redoSlot = juce::jlimit (6, 34, r - u);
    l.redo = { x + u + 3, 3 - f, redoSlot - 6, 28 };
    const int pair = std::min (r, 76);
    x += pair;
    r -= pair;

    const int s = std::min (r, 40);
    l.settings = { w - s + 4, 2 - f, std::max (s, 8) - 8, 30 };
    const int q = std::min (r - s, 40);
    l.fullScreen = { w - s - q + 4, 2 - f, std::max (q, 8) - 8, 30 };
    r -= s + q;
    r -= std::min (r, 6);

    l.strip = std::min (r, 124);
    int left = std::max (l.strip, 12) - 12;
    const int usable = left;
    int before = 0;
    for (int i = 0; i < registerCount; ++i)
    {
        const int slot = i + 1 < registerCount ? std::min (usable / registerCount, left) : left;
        l.registers.push_back ({ x + 6 + before + 2, 3 - f, std::max (slot - 4, 0), 28 });
        before += slot;
        left -= slot;
    }

    l.cell = { x + l.strip + 7, 2 - f, std::max (r - l.strip - 14, 0), 30 };
    return l;
}

void Chrome::resized()
{
    // The plate's preferred width depends on its height.
    brand.setBounds (0, 0, getWidth(), getHeight());
    const auto l = layout (getWidth(), getHeight(), brand.preferredWidth(), static_cast<int> (registers.size()));

    brand.setBounds (l.plate);
    undoButton.setBounds (l.undo);
    redoButton.setBounds (l.redo);
    settingsButton.setBounds (l.settings);
    fullScreenButton.setBounds (l.fullScreen);
    for (size_t i = 0; i < registers.size(); ++i)
        registers[i]->setBounds (l.registers[i]);
    presetCell.setBounds (l.cell);
}

void Chrome::refreshRegisters()
{
    const auto& workspace = processor.workspace();
    for (int i = 0; i < static_cast<int> (registers.size()); ++i)
    {
        auto& button = *registers[static_cast<size_t> (i)];
        button.setToggleState (i == workspace.activeSlot(), juce::dontSendNotification);
        const bool has = ! workspace.history (i).undoSteps.empty();
        if (has != button.hasHistory)
        {
            button.hasHistory = has;
            button.repaint();
        }
    }
    undoButton.setEnabled (! workspace.activeHistory().undoSteps.empty());
    redoButton.setEnabled (! workspace.activeHistory().redoSteps.empty());
}

void Chrome::showRegisterMenu (int index)
{
    if (index < 0 || index >= static_cast<int> (registers.size()))
        return;

    const auto letter = [] (int i) { return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)); };
    juce::PopupMenu menu;
    for (int i = 0; i < static_cast<int> (registers.size()); ++i)
        if (i != index)
            menu.addItem (i + 1, "Copy " + letter (index) + " to " + letter (i));

    juce::Component::SafePointer<Chrome> self (this);
    showMenuAsync (menu, juce::PopupMenu::Options().withTargetComponent (registers[static_cast<size_t> (index)].get()),
                   [self, index] (int id) {
                       if (self != nullptr && id > 0)
                           self->processor.workspace().copySlot (index, id - 1);
                   });
}
} // namespace kestruneamp
