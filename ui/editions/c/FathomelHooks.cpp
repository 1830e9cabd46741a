// What edition C's editor does when the console calls its hooks (a channel shown, a digit key, the
// window menu, a resize, the knobs placed), its OpenGL callbacks and its closing order.
#include "editions/c/FathomelEditor.h"

#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "editions/c/Artwork.h"
#include "kit/EvenRounding.h"
#include "kit/PopupClick.h"
#include "kit/ShowMenuAsync.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"
#include "processor/PreferenceCells.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include <cmath>
#include <limits>

namespace kestruneamp::fathomel
{
namespace
{
int clampedInt (double value)
{
    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()), value));
}

int halfAway (double value)
{
    return clampedInt (std::round (value));
}
} // namespace

FathomelEditor::~FathomelEditor()
{
    windscreen->removeMouseListener (&glassClicks);
    glContext.detach();
    // What the console keeps but calls into this editor's members goes before they do.
    attachments.resize (std::min (attachments.size(), ownAttachmentsFrom));
    cabin.sceneShows = nullptr;
    cabin.blendFixed = nullptr;
}

void FathomelEditor::GlassClicks::mouseDown (const juce::MouseEvent& e)
{
    if (isPopupClick (e) && function)
        function();
}

bool FathomelEditor::glassPopup (juce::Point<int> point)
{
    if (! windscreen->takesPressAt (point))
        return false;
    windowMenu();
    return true;
}

void FathomelEditor::channelShown (int channel)
{
    const int target = parked ? 0 : channel + 1;
    if (! channelLever.dragging && target != channelLever.place)
        channelLever.springTo (juce::jlimit (0, std::max (channelLever.places - 1, 0), target));
    channelLever.repaint();
    cabinetScreen.refreshCaption();

    windscreen->gear.exchange (channel < 0 ? 1 : std::min (channel + 1, windscreen->drive().gearCount()));

    const auto& lineup = *channels.lineup;
    const bool fixed = channel >= 0 && static_cast<size_t> (channel) < lineup.channels.size()
                       && lineup.channels[static_cast<size_t> (channel)].blendOnSelect;
    blendFader.defaultValue = channels.channelValue (channel, "amp_blend_wet");
    showBlend (parameterValue ("amp_blend_wet"));

    blendFader.setEnabled (! fixed);
    blendFader.setInterceptsMouseClicks (! fixed, ! fixed);
    const float alpha = fixed ? 0.35f : 1.0f;
    blendFader.setAlpha (alpha);
    if (blendReadout != nullptr)
        blendReadout->setAlpha (alpha);
    picture->repaint();
}

bool FathomelEditor::keyHook (const juce::KeyPress& key)
{
    const int c = key.getKeyCode();
    const int n = static_cast<int> (channels.lineup->channels.size());
    if (c < '1' || c >= '1' + n)
        return false;
    if (channelLever.dragging)
        return true;
    const int place = std::min (c - '0', channelLever.places - 1);
    const int old = channelLever.place;
    channelLever.springTo (place);
    if (place != old && channelLever.onPlace)
        channelLever.onPlace (place);
    return true;
}

void FathomelEditor::addWindowSections (juce::PopupMenu& menu)
{
    face::Console::addWindowSections (menu); // "WINDOW" with "Full screen" in the standalone application

    menu.addSectionHeader ("LANDSCAPE");
    const auto status = windscreen->status();
    const int mode = windscreen->mode();
    for (int i = 0; i < static_cast<int> (landscapeTitles.size()); ++i)
        addChoice (
            menu, landscapeTitles[static_cast<size_t> (i)], mode == i,
            [i] (face::Console& console) { static_cast<FathomelEditor&> (console).chooseLandscape (i); }, i != 0 || ! status.failed);
    for (const int fps : { 60, 30 })
        addChoice (
            menu, juce::String (fps) + " frames a second", windscreen->targetFramesPerSecond() == fps,
            [fps] (face::Console& console) { static_cast<FathomelEditor&> (console).chooseFrameRate (fps); }, mode != 2);
    auto* lit = prefs::viewLitByGuitar (processor.getProduct());
    const bool litNow = lit->load();
    addChoice (menu, "Lit by the bass", litNow,
               [litNow] (face::Console& console) { static_cast<FathomelEditor&> (console).toggleLit (! litNow); });
}

juce::PopupMenu FathomelEditor::buildWindowMenu()
{
    juce::PopupMenu menu;
    addWindowSections (menu);
    return menu;
}

void FathomelEditor::windowMenu()
{
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // The items carry their own actions.
    showMenuAsync (buildWindowMenu(), juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }),
                   [] (int) {});
}

void FathomelEditor::chooseLandscape (int index)
{
    const bool known = index >= 0 && static_cast<size_t> (index) < landscapeKeys.size();
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set (landscapeKey, known ? landscapeKeys[static_cast<size_t> (index)] : "");
    windscreen->chooseMode (index);
}

void FathomelEditor::chooseFrameRate (int fps)
{
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set (landscapeFpsKey, fps);
    windscreen->setTargetFps (fps);
}

void FathomelEditor::toggleLit (bool on)
{
    prefs::viewLitByGuitar (processor.getProduct())->store (on);
    wendmark::appkit::SettingsStore::forProduct (processor.getProduct()).set (prefs::keys::viewLitByGuitar, on);
}

void FathomelEditor::placeWindscreen()
{
    const double w = getWidth(), h = getHeight();
    const double s = 941.0 * w / 1672.0 > h + 1.0 ? h / 941.0 : w / 1672.0;
    const double ox = halfAway (std::max (0.0, (w - 1672.0 * s) / 2.0));
    const double oy = halfAway (std::max (0.0, (h - 941.0 * s) / 2.0));
    const std::array<double, 4> area { glassArea.getX() * s + ox, glassArea.getY() * s + oy, glassArea.getWidth() * s, glassArea.getHeight() * s };
    for (size_t i = 0; i < area.size(); ++i)
        glassViewport.area[i].exchange (roundHalfEven (area[i]));
    glassViewport.width.exchange (getWidth());
    glassViewport.height.exchange (getHeight());
    glContext.triggerRepaint();
}

void FathomelEditor::showMarkings (const face::Markings& shown)
{
    const float k = shown.toneScale;
    for (size_t j = 1; j < rings.size(); ++j)
    {
        auto& ring = *rings[j];
        if (j - 1 < shown.knobs.size())
        {
            const auto centre = shown.knobs[j - 1].box.getCentre();
            ring.radius = 36.5f * k;
            ring.width = 2.5f * k;
            const double d = (36.5 * k + 2.5 * k + 8.0) * 2.0;
            const double x0 = centre.x - d / 2.0, y0 = centre.y - d / 2.0;
            const int left = clampedInt (std::floor (x0)), top = clampedInt (std::floor (y0));
            ring.setBounds (left, top, clampedInt (std::ceil (x0 + d)) - left, clampedInt (std::ceil (y0 + d)) - top);
            ring.repaint();
            ring.setVisible (true);
        }
        else
            ring.setVisible (false);
    }

    toneSlots = {};
    for (const auto& knob : shown.knobs)
    {
        const float cx = knob.box.getCentreX();
        for (size_t slot = 0; slot < toneSlots.size(); ++slot)
            if (std::abs (cx - (694.0f + 90.0f * static_cast<float> (slot))) < 22.5f)
                toneSlots[slot] = { knob.param, knob.tone };
    }

    const bool gap = toneSlots[1].parameter.isEmpty() && toneSlots[0].parameter.isNotEmpty() && toneSlots[2].parameter.isNotEmpty();
    middleKnob.setVisible (gap);
    if (middleKnobRing != nullptr)
        middleKnobRing->setVisible (gap);

    refreshToneReadouts();
}

void FathomelEditor::newOpenGLContextCreated()
{
    windscreen->newOpenGLContextCreated();
}

void FathomelEditor::renderOpenGL()
{
    const auto r = static_cast<double> (glContext.getRenderingScale());
    juce::gl::glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT | juce::gl::GL_STENCIL_BUFFER_BIT);
    const auto scaled = [r] (const std::atomic<int>& v) { return roundHalfEven (v.load() * r); };
    const juce::Rectangle<int> area { scaled (glassViewport.area[0]), scaled (glassViewport.area[1]), scaled (glassViewport.area[2]),
                                      scaled (glassViewport.area[3]) };
    windscreen->renderInto (area, scaled (glassViewport.width), scaled (glassViewport.height));
}

void FathomelEditor::openGLContextClosing()
{
    windscreen->openGLContextClosing();
}
} // namespace kestruneamp::fathomel
