#include "SetupPanel.h"

#include "kit/FaceplateTypeface.h"
#include "kit/LiveSpectrum.h"
#include "kit/ThemeScrollBars.h"
#include "kit/TrackedText.h"

#include "analysis/Tunings.h"
#include "processor/AmpProcessor.h"
#include "processor/PreferenceCells.h"
#include "processor/Product.h"
#include "processor/SettingsStore.h"
#include "tables/SettingsKeys.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kestruneamp
{
namespace
{
constexpr float tabTracking = 0.15f;
const juce::Colour text { 0xffece9f6u };
const juce::Colour dimText { 0xffa6a2bdu };
const juce::Colour faintText { 0xff6f6b86u };
const juce::Colour accent { 0xff9778ffu };

juce::Font headerFont()
{
    return setFaceplateFont (loadFaceplateTypeface(), 13.0f);
}

int trackedWidth (const juce::String& title)
{
    return juce::roundToInt (trackedTextWidth (title, headerFont(), tabTracking));
}

void writeParameter (juce::RangedAudioParameter& parameter, bool on)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    parameter.endChangeGesture();
}

const wendmark::appkit::SettingsStore& storeOf (const AmpProcessor& processor)
{
    return wendmark::appkit::SettingsStore::forProduct (processor.getProduct());
}

const char* capitalLabel (const char* id)
{
    for (const auto& labels : tuningLabels)
        if (std::strcmp (labels.id, id) == 0)
            return labels.capitalLabel;
    return id;
}
} // namespace

SetupPanel::SetupPanel (AmpProcessor& owner, Library libraryViews) : processor (owner), views (std::move (libraryViews))
{
    setWantsKeyboardFocus (true);
    close.onClick = [this] { setVisible (false); };
    if (views.watchDevices)
        views.watchDevices ([this] {
            if (onLibraryChanged)
                onLibraryChanged();
        });

    library.setInterceptsMouseClicks (false, true);
    library.addAndMakeVisible (*views.devices);
    library.addAndMakeVisible (*views.irs);
    library.addAndMakeVisible (libraryRows);
    addAndMakeVisible (library);

    libraryTabs.push_back ({ "AMP", views.devices.get(), views.showDevices, {} });
    libraryTabs.push_back ({ "IR", views.irs.get(), views.showIrs, {} });
    libraryRows.setRows ({ parameterSwitch ("PACK LEVEL COMP", "honour each capture's own level trim - travels with the preset",
                                            "pack_level_comp", false) });

    viewport.setScrollBarsShown (true, false, false, false);
    themeScrollBars (viewport);
    buildViewPage();
    viewport.setViewedComponent (&viewRows, false);
    addAndMakeVisible (viewport);
    buildTunerPage();
    addAndMakeVisible (tunerRows);

    pages.push_back ({ "LIBRARY", &library, [this] {
                          const auto& tab = libraryTabs[static_cast<size_t> (currentTab)];
                          if (tab.onShow)
                              tab.onShow();
                      },
                       {} });
    pages.push_back ({ "VIEW", &viewport, [this] { buildViewPage(); }, {} });
    pages.push_back ({ "TUNER", &tunerRows, [this] { buildTunerPage(); }, {} });

    const auto& product = processor.getProduct();
    if (product.chainKind != 1 && product.guitarDrive && processor.parameter ("drive_present") != nullptr)
    {
        pedalsRows.setRows ({ parameterSwitch ("DRIVE", "pedals before the amp", "drive_present", true) });
        addAndMakeVisible (pedalsRows);
        pages.push_back ({ "PEDALS", &pedalsRows, {}, {} });
    }
    std::vector<SettingsList::Row> places;
    if (processor.parameter ("delay_place") != nullptr)
        places.push_back (placeChoice ("DELAY", "delay_place"));
    if (processor.parameter ("reverb_place") != nullptr)
        places.push_back (placeChoice ("REVERB", "reverb_place"));
    if (! places.empty())
    {
        effectsRows.setRows (std::move (places));
        addAndMakeVisible (effectsRows);
        pages.push_back ({ "EFFECTS", &effectsRows, {}, {} });
    }
    addAndMakeVisible (close);

    selectLibraryTab (0);
    selectPage (0);
    setVisible (false);
}

SetupPanel::~SetupPanel() = default;

SettingsList::Row SetupPanel::parameterSwitch (const juce::String& title, const juce::String& help, const char* id, bool bracket)
{
    SettingsList::Row row;
    row.title = title;
    row.help = help;
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return row;
    row.get = [parameter] { return parameter->getValue() > 0.5f; };
    row.set = [this, parameter, bracket, title] (bool on) {
        if (bracket)
            processor.workspace().beginEdit (title);
        writeParameter (*parameter, on);
        if (bracket)
            processor.workspace().endEdit();
    };
    return row;
}

SettingsList::Row SetupPanel::placeChoice (const juce::String& title, const char* id)
{
    SettingsList::Row row;
    row.title = title;
    row.help = "pre: before the cabinet, as in a combo; post: after it, as on a studio recording";
    row.choices = { "PRE", "POST" };
    auto* parameter = processor.parameter (id);
    row.getIndex = [parameter] { return parameter->getValue() > 0.5f ? 1 : 0; };
    row.setIndex = [this, parameter, title] (int index) {
        processor.workspace().beginEdit (title);
        writeParameter (*parameter, index == 1);
        processor.workspace().endEdit();
    };
    return row;
}

void SetupPanel::buildViewPage()
{
    const auto& product = processor.getProduct();
    std::vector<SettingsList::Row> rows;

    auto* spectra = showSpectraFlag (product);
    rows.push_back ({ "SHOW SPECTRA", "the analyser behind every curve and picture", [spectra] { return spectra->load(); }, [this, spectra] (bool on) {
                          spectra->store (on);
                          storeOf (processor).set (prefs::keys::showSpectra, on);
                          if (onViewChanged)
                              onViewChanged(); }, {}, {}, {} });

    const auto machineSwitch = [this] (const juce::String& title, const juce::String& help, const juce::Identifier& key, bool fallback) {
        auto value = std::make_shared<bool> (static_cast<bool> (storeOf (processor).get (key, fallback)));
        return SettingsList::Row { title, help, [value] { return *value; }, [this, value, key] (bool on) {
                                       *value = on;
                                       storeOf (processor).set (key, on);
                                       if (onViewChanged)
                                           onViewChanged(); }, {}, {}, {} };
    };
    if (views.demoLoopsAvailable && views.demoLoopsAvailable (product.chainKind == 1))
        rows.push_back (machineSwitch ("SHOW DEMO PLAYER", "the audition strip under the footer", prefs::keys::showDemoPlayer,
                                       prefs::defaults::showDemoPlayer));
    rows.push_back (machineSwitch ("EQ HANDS OVER THE CURVE", "the console's row of knobs sits above its picture, not below",
                                   prefs::keys::eqRowOnTop, prefs::defaults::eqRowOnTop));
    viewRows.setRows (std::move (rows));
    resized();
}

void SetupPanel::buildTunerPage()
{
    const auto& product = processor.getProduct();
    std::vector<SettingsList::Row> rows;

    auto* floor = prefs::tunerFloorDb (product);
    SettingsList::Row level;
    level.title = "LEVEL FLOOR";
    level.help = "the quietest the tuner still reads, dBFS - raise it if hum shows as a note";
    for (const auto db : prefs::allowed::tunerFloorDb)
        level.choices.add (juce::String (db));
    level.getIndex = [floor] {
        const auto& allowed = prefs::allowed::tunerFloorDb;
        const auto at = std::find (allowed.begin(), allowed.end(), *floor);
        return at == allowed.end() ? -1 : static_cast<int> (at - allowed.begin());
    };
    level.setIndex = [this, floor] (int index) {
        *floor = prefs::allowed::tunerFloorDb[static_cast<size_t> (index)];
        storeOf (processor).set (prefs::keys::tunerFloorDb, *floor);
    };
    rows.push_back (std::move (level));

    auto* display = prefs::tunerDisplay (product);
    SettingsList::Row style;
    style.title = "DISPLAY";
    style.help = "a needle, or a strobe";
    style.choices = { "NEEDLE", "STROBE" };
    style.getIndex = [display] { return *display; };
    style.setIndex = [this, display] (int index) {
        *display = index;
        storeOf (processor).set (prefs::keys::tunerDisplay, index);
    };
    rows.push_back (std::move (style));

    auto* tuning = prefs::tunerTuning (product);
    const auto offered = tuningRowsForChainKind (product.chainKind);
    SettingsList::Row strings;
    strings.title = "TUNING";
    strings.help = "the open strings poly reads";
    for (int i = 0; i < offered.count; ++i)
        strings.choices.add (capitalLabel (tunings[static_cast<size_t> (offered.first + i)].id));
    strings.getIndex = [tuning, offered] {
        const int at = *tuning - offered.first;
        return at >= 0 && at < offered.count ? at : -1;
    };
    strings.setIndex = [this, offered] (int index) {
        prefs::setTuning (processor.getProduct(), tunings[static_cast<size_t> (offered.first + index)].id);
    };
    rows.push_back (std::move (strings));

    tunerRows.setRows (std::move (rows));
    resized();
}

void SetupPanel::refreshCurrentPage()
{
    const auto& page = pages[static_cast<size_t> (currentPage)];
    if (page.onShow)
        page.onShow();
}

void SetupPanel::showSelected (std::vector<Page>& row, int index)
{
    for (size_t i = 0; i < row.size(); ++i)
        row[i].page->setVisible (static_cast<int> (i) == index);
    if (const auto& onShow = row[static_cast<size_t> (index)].onShow)
        onShow();
    resized();
    repaint();
}

void SetupPanel::selectPage (int index)
{
    if (index < 0 || index >= static_cast<int> (pages.size()))
        return;
    currentPage = index;
    showSelected (pages, index);
}

void SetupPanel::selectLibraryTab (int index)
{
    if (index < 0 || index >= static_cast<int> (libraryTabs.size()))
        return;
    currentTab = index;
    showSelected (libraryTabs, index);
}

juce::Rectangle<int> SetupPanel::headerArea() const
{
    return header;
}

void SetupPanel::layoutTabs (std::vector<Page>& row, int x, int y, int width, int height) const
{
    int left = x;
    int remaining = width;
    for (auto& page : row)
    {
        const int w = std::max (0, std::min (remaining, trackedWidth (page.title) + 22));
        page.tab = { left, y, w, height };
        left += w;
        remaining -= w;
    }
}

void SetupPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int cw = std::min (W, 744) - 24;
    const int ch = std::min (H, 464) - 24;
    card = { (W - cw) / 2, (H - ch) / 2, cw, ch };
    header = { card.getX() + 16, card.getY() + 12, std::max (0, cw - 32), std::min (std::max (0, ch - 24), 30) };

    auto row = header;
    const int c = std::min (row.getWidth(), 24);
    close.setBounds (row.getRight() - c + (c - 22) / 2, row.getY() + (row.getHeight() - 22) / 2, 22, 22);
    row.removeFromRight (c);
    row.removeFromLeft (std::min (row.getWidth(), trackedWidth ("SETUP") + 28));
    layoutTabs (pages, row.getX(), row.getY(), row.getWidth(), row.getHeight());

    const int d = std::max (0, ch - 24) - header.getHeight();
    const int g = std::min (d, 6);
    const juce::Rectangle<int> pageArea (card.getX() + 16, card.getY() + 12 + header.getHeight() + g, cw - 32, d - g);
    for (auto& page : pages)
        page.page->setBounds (pageArea);
    viewRows.setBounds (viewRows.getX(), viewRows.getY(), std::max (0, pageArea.getWidth() - 10), viewRows.getHeight());

    const int pw = pageArea.getWidth();
    const int ph = pageArea.getHeight();
    const int s = std::min (ph, 24);
    layoutTabs (libraryTabs, 0, 0, pw, s);
    const int a = ph - s;
    const int m = std::min (a, 40);
    libraryRows.setBounds (0, ph - m, pw, m);
    views.devices->setBounds (0, s, pw, a - m);
    views.irs->setBounds (0, s, pw, a - m);
}

void SetupPanel::paintTabs (juce::Graphics& g, const std::vector<Page>& row, int current, juce::Point<int> offset) const
{
    const auto font = headerFont();
    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto tab = row[i].tab + offset;
        const bool selected = static_cast<int> (i) == current;
        g.setColour (selected ? text : dimText);
        drawTrackedText (g, row[i].title, font, juce::Justification::centred, tab.toFloat(), tabTracking);
        if (selected)
        {
            g.setColour (accent);
            g.fillRect (tab.getX() + 4, tab.getBottom() - 2, std::max (0, tab.getWidth() - 8), 2);
        }
    }
}

void SetupPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc708080du));
    const auto cardArea = card.toFloat();
    g.setColour (juce::Colour (0xff111119u));
    g.fillRoundedRectangle (cardArea, 15.0f);
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x3d)));
    g.drawRoundedRectangle (cardArea.reduced (0.75f), 15.0f, 1.5f);

    const auto font = headerFont();
    g.setColour (text);
    drawTrackedText (g, "SETUP", font, juce::Justification::centredLeft, header.toFloat(), tabTracking);
    paintTabs (g, pages, currentPage, {});

    const int w0 = std::max (0, card.getWidth() - 32);
    const int n = std::min (w0, 330);
    const juce::Rectangle<int> footnote (card.getX() + 16 + w0 - n, card.getY() + 12, std::max (0, n - 30), header.getHeight());
    g.setColour (faintText);
    const bool viewPage = pages[static_cast<size_t> (currentPage)].page == &viewport;
    drawTrackedText (g, viewPage ? "THIS MACHINE ONLY" : "FOLDERS: THIS MACHINE", font, juce::Justification::centredRight,
                     footnote.toFloat(), tabTracking);

    if (currentPage == 0)
        paintTabs (g, libraryTabs, currentTab, library.getPosition());
}

void SetupPanel::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].tab.contains (at))
        {
            selectPage (static_cast<int> (i));
            return;
        }
    if (currentPage == 0)
        for (size_t i = 0; i < libraryTabs.size(); ++i)
            if ((libraryTabs[i].tab + library.getPosition()).contains (at))
            {
                selectLibraryTab (static_cast<int> (i));
                return;
            }
    if (card.contains (at))
        return;
    setVisible (false);
}

bool SetupPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown())
    {
        setVisible (false);
        return true;
    }
    return false;
}
} // namespace kestruneamp
