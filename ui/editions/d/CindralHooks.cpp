// Edition D's editor beyond its construction: the console's hooks (channel shown, number keys,
// window menu, glass placement, tone-knob rings), the OpenGL renderer callbacks and the destructor.
#include "CindralEditor.h"

#include "face/ConsoleParameters.h"
#include "kit/PopupClick.h"
#include "processor/AmpProcessor.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"

#include <cmath>

namespace kestruneamp::cindral
{
namespace
{
int renderRound (double value)
{
    return static_cast<int> (std::nearbyint (value));
}

// The editor a console menu action runs on; null when the console is another one.
CindralEditor* editorOf (face::Console& console)
{
    return dynamic_cast<CindralEditor*> (&console);
}
} // namespace

CindralEditor::~CindralEditor()
{
    windscreen->removeMouseListener (&glassClicks);
    try
    {
        glContext.detach(); // stops the GL thread; the scene's GL objects go while the windscreen is here
    }
    catch (...)
    {
        // Nothing of the context is left to release; the members go next.
    }
}

//==============================================================================
void CindralEditor::GlassClicks::mouseDown (const juce::MouseEvent& event)
{
    if (isPopupClick (event) && onPopup)
        onPopup();
}

bool CindralEditor::glassPopup (juce::Point<int> point)
{
    if (! windscreen->takesPressAt (point))
        return false;
    showWindowMenu();
    return true;
}

void CindralEditor::showWindowMenu()
{
    juce::PopupMenu menu;
    addWindowSections (menu);
    face::showAtMouse (menu);
}

//==============================================================================
void CindralEditor::channelShown (int channel)
{
    const int stops = channelLever.places;
    if (! channelLever.dragging && channel != channelLever.place)
        channelLever.springTo (juce::jlimit (0, stops - 1, channel)); // the channel is shown already: no onPlace
    channelLever.repaint();
    cabinetScreen.refreshCaption();
    windscreen->gear = channel < 0 ? 1 : std::min (channel + 1, windscreen->drive().gearCount());
}

bool CindralEditor::keyHook (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int stops = channelLever.places;
    if (code < '1' || code >= '1' + stops)
        return false;
    if (channelLever.dragging)
        return true;
    const int stop = std::min (code - '1', stops - 1);
    const int previous = channelLever.place;
    channelLever.springTo (stop);
    if (stop != previous && channelLever.onPlace)
        channelLever.onPlace (stop);
    return true;
}

void CindralEditor::addWindowSections (juce::PopupMenu& menu)
{
    face::Console::addWindowSections (menu);
    menu.addSectionHeader ("LANDSCAPE");

    const auto status = windscreen->status();
    const int mode = windscreen->mode();
    for (int i = 0; i < static_cast<int> (landscapeKeys.size()); ++i)
        addChoice (
            menu, landscapeTitles[static_cast<size_t> (i)], mode == i,
            [i] (face::Console& console) {
                if (auto* editor = editorOf (console))
                {
                    wendmark::appkit::SettingsStore::forProduct (editor->processor.getProduct())
                        .set ("landscape", juce::String (landscapeKeys[static_cast<size_t> (i)]));
                    editor->windscreen->chooseMode (i);
                }
            },
            i != 0 || ! status.failed);

    for (const int fps : { 60, 30 })
        addChoice (
            menu, juce::String (fps) + " frames a second", windscreen->targetFramesPerSecond() == fps,
            [fps] (face::Console& console) {
                if (auto* editor = editorOf (console))
                {
                    wendmark::appkit::SettingsStore::forProduct (editor->processor.getProduct()).set ("landscape_fps", fps);
                    editor->windscreen->setTargetFps (fps);
                }
            },
            mode != 2);

    const bool lit = prefs::viewLitByGuitar (processor.getProduct())->load();
    addChoice (menu, "Lit by the bass", lit, [lit] (face::Console& console) {
        const auto& product = console.processor.getProduct();
        prefs::viewLitByGuitar (product)->store (! lit);
        wendmark::appkit::SettingsStore::forProduct (product).set ("view_lit_by_guitar", ! lit);
    });
}

void CindralEditor::placeWindscreen()
{
    storeGlass (glassViewportFor (getWidth(), getHeight()));
}

void CindralEditor::showMarkings (const face::Markings& shown)
{
    fitToneRings (shown);
}

//==============================================================================
void CindralEditor::newOpenGLContextCreated()
{
    windscreen->newOpenGLContextCreated();
}

void CindralEditor::renderOpenGL()
{
    using namespace juce::gl;
    const double r = glContext.getRenderingScale();
    const int fullWidth = renderRound (editorSize[0].load() * r);
    const int fullHeight = renderRound (editorSize[1].load() * r);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const auto area = glass();
    windscreen->renderInto ({ renderRound (area.getX() * r), renderRound (area.getY() * r), renderRound (area.getWidth() * r),
                              renderRound (area.getHeight() * r) },
                            fullWidth, fullHeight);
}

void CindralEditor::openGLContextClosing()
{
    windscreen->openGLContextClosing();
}
} // namespace kestruneamp::cindral
