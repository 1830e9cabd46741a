#include "AboutPanel.h"

#include "AppFont.h"
#include "BinaryData.h"
#include "Emblem.h"
#include "ExternalOpener.h"
#include "kit/ShowMenuAsync.h"

#include <cmath>

namespace wendmark::appkit
{
namespace
{
const juce::Colour rowText (0xff9a9aa4);
const juce::Colour faintText (0xff6f6f79);
const juce::Colour commitLinkText (0xff94949b);
const juce::Colour privacyText (0xff60606a);

juce::Font monospaced (float height, int style = juce::Font::plain)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, style);
}

// The maker logo drawn when the configuration brings no painter: the embedded picture, parsed
// once per process, fitted to 94 % of the size.
void drawBuiltInLogo (juce::Graphics& g, juce::Rectangle<float> square)
{
    static const std::shared_ptr<juce::Drawable> logo = [] {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource ("vashtrellogo_svg", size))
            if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
                return std::shared_ptr<juce::Drawable> (juce::Drawable::createFromSVG (*xml));
        return std::shared_ptr<juce::Drawable>();
    }();
    if (logo != nullptr)
        logo->drawWithin (g, square.withSizeKeepingCentre (square.getWidth() * 0.94f, square.getHeight() * 0.94f),
                          juce::RectanglePlacement::centred, 1.0f);
}

juce::Colour saturated (juce::Colour colour, float factor)
{
    return colour.withSaturation (juce::jlimit (0.0f, 1.0f, colour.getSaturation() * factor));
}
} // namespace

VersionBadge::Panel::TitleHit::TitleHit()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void VersionBadge::Panel::TitleHit::mouseEnter (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VersionBadge::Panel::TitleHit::mouseExit (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VersionBadge::Panel::TitleHit::mouseUp (const juce::MouseEvent& event)
{
    if (getLocalBounds().contains (event.getPosition()) && address.isNotEmpty())
        kestruneamp::openExternalUrl (address);
}

VersionBadge::Panel::Link::Link()
{
    setTooltip ({});
}

void VersionBadge::Panel::Link::clicked()
{
    kestruneamp::openExternalUrl (address.toString (true));
}

VersionBadge::Panel::Panel (VersionBadge& badgeToUse, Config configToUse, juce::String formatName, juce::Typeface::Ptr typefaceToUse)
    : badge (&badgeToUse),
      config (std::move (configToUse)),
      typeface (std::move (typefaceToUse))
{
    const auto& checkerConfig = badgeToUse.checker.getConfig();
    releasesUrl = releasesPageUrl (checkerConfig.repositoryHost, checkerConfig.repository, checkerConfig.tagPrefix);
    const auto host = checkerConfig.repositoryHost;

    addAndMakeVisible (titleHit);

    // The build table.
    const auto table = aboutTable (config, checkerConfig.currentVersion, checkerConfig.repository);
    isRelease = table.isRelease;
    for (size_t k = 0; k < table.rows.size(); ++k)
    {
        const auto& row = table.rows[k];
        const auto& stamp = table.stamps[k];
        auto line = std::make_unique<CreditLine>();
        makeLabel (line->nameLabel, row.name, k == 0 ? juce::Colour (config.textColour) : rowText);
        if (row.repository.isNotEmpty() && stamp.version.isNotEmpty())
            makeLink (line->versionLink, stamp.version, releaseTagUrl (host, row.repository, stamp.version));
        else
            makeLabel (line->versionLabel, stamp.version, rowText);
        makeLabel (line->stateLabel, stamp.state, faintText);
        if (row.repository.isNotEmpty() && stamp.commit.isNotEmpty())
        {
            makeLink (line->commitLink, stamp.commit, commitUrl (host, row.repository, stamp.commit));
            line->commitLink.setColour (juce::HyperlinkButton::textColourId, commitLinkText);
        }
        else
        {
            makeLabel (line->commitLabel, stamp.commit, faintText);
        }
        makeLabel (line->builtLabel, stamp.built, faintText);
        creditLines.push_back (std::move (line));
    }

    // Column widths: the widest text of each column in the 13-pixel monospaced font.
    const auto tableFont = monospaced (13.0f);
    int x = 0;
    for (size_t c = 0; c < 5; ++c)
    {
        float widest = 0.0f;
        for (size_t k = 0; k < table.rows.size(); ++k)
        {
            const auto& s = table.stamps[k];
            const juce::String texts[] { table.rows[k].name, s.version, s.state, s.commit, s.built };
            widest = juce::jmax (widest, textWidth (tableFont, texts[c]));
        }
        const auto w = static_cast<int> (std::ceil (widest));
        columnX[c] = x;
        columnWidth[c] = 0;
        if (w >= 1)
        {
            columnWidth[c] = w + 10;
            x += w + 24;
        }
    }
    tableWidth = juce::jmax (x - 14, 0);

    makeLabel (licenceLabel, config.licence, rowText);
    if (config.productUrl.isNotEmpty())
        makeLink (productLink, productLinkText (config.productUrl), config.productUrl);
    const auto info = aboutInfoLine (formatName, config);
    makeLabel (infoLabel, info, rowText);
    copyText = aboutCopyText (table, config.licence, info, config.productUrl.isNotEmpty() ? productLinkText (config.productUrl) : juce::String());

    bylineLink.setButtonText (config.byline);
    bylineLink.setAddress (juce::URL (config.makerUrl.isNotEmpty() ? config.makerUrl : config.productUrl));
    bylineLink.setFont (font (19.0f), false, juce::Justification::centredLeft);
    bylineLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (config.linkColour));
    addAndMakeVisible (bylineLink);
    titleHit.address = config.productUrl;

    checkButton.setButtonText ("Check for updates");
    checkButton.onClick = [this] { runCheck(); };
    addAndMakeVisible (checkButton);

    autoCheckToggle.setButtonText ("Automatically, once a day");
    autoCheckToggle.setClickingTogglesState (true);
    const auto* file = store();
    autoCheckToggle.setToggleState (file != nullptr && file->getBoolValue (badgeToUse.checker.getConfig().autoCheckKey, false),
                                    juce::dontSendNotification);
    autoCheckToggle.setColour (juce::ToggleButton::textColourId, rowText);
    autoCheckToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (config.linkColour));
    autoCheckToggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0x809a9aa4));
    autoCheckToggle.onClick = [this] { onToggle(); };
    addAndMakeVisible (autoCheckToggle);

    statusLabel.setFont (juce::Font (13.0f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setColour (juce::Label::textColourId, rowText);
    addAndMakeVisible (statusLabel);

    downloadLink.setButtonText ("Download");
    downloadLink.setFont (juce::Font (13.0f, juce::Font::bold), false, juce::Justification::centredLeft);
    downloadLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (config.accentColour));
    addChildComponent (downloadLink);

    if (config.supportUrl.isNotEmpty())
    {
        if (config.supportPrompt.isNotEmpty())
        {
            promptLabel.setText (config.supportPrompt, juce::dontSendNotification);
            promptLabel.setFont (juce::Font (18.0f));
            promptLabel.setJustificationType (juce::Justification::centredLeft);
            promptLabel.setColour (juce::Label::textColourId, rowText);
            addAndMakeVisible (promptLabel);
        }
        supportAddress = wendmark::appkit::supportAddress (config, formatName);
        supportLink.setButtonText (config.supportLabel);
        supportLink.setAddress (supportAddress);
        supportLink.setFont (juce::Font (18.0f, juce::Font::bold), false, juce::Justification::centredLeft);
        supportLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (config.accentColour));
        supportLink.changeWidthToFitText();
        addAndMakeVisible (supportLink);
        supportButton.onClick = [this] { kestruneamp::openExternalUrl (supportAddress.toString (true)); };
        supportButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (supportButton);
    }

    closeButton.setTooltip ("Close");
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addChildComponent (closeButton);

    if (config.notice.isNotEmpty())
    {
        noticeLabel.setText (config.notice, juce::dontSendNotification);
        noticeLabel.setFont (juce::Font (13.0f));
        noticeLabel.setJustificationType (juce::Justification::topLeft);
        noticeLabel.setColour (juce::Label::textColourId, faintText);
        noticeLabel.setMinimumHorizontalScale (1.0f);
        noticeLabel.setBorderSize ({});
        addAndMakeVisible (noticeLabel);
    }

    privacyLabel.setText (config.privacyLine, juce::dontSendNotification);
    privacyLabel.setTooltip (config.privacyNotice);
    privacyLabel.setFont (juce::Font (13.0f));
    privacyLabel.setColour (juce::Label::textColourId, privacyText);
    addAndMakeVisible (privacyLabel);
    autoCheckToggle.setTooltip (config.privacyNotice);

    if (badgeToUse.checker.storedUpdateAvailable())
        showUpdate (file != nullptr ? file->getValue (badgeToUse.checker.getConfig().lastSeenKey) : juce::String(), releasesUrl);

    startTimerHz (24);

    const auto textColumns = juce::jmax (tableWidth, 512);
    if (config.notice.isNotEmpty())
    {
        const juce::Font noticeFont (13.0f);
        juce::GlyphArrangement layout;
        layout.addJustifiedText (noticeFont, config.notice, 0.0f, 0.0f, static_cast<float> (textColumns + 20), juce::Justification::left);
        noticeHeight = static_cast<int> (std::ceil (layout.getBoundingBox (0, -1, true).getHeight() + noticeFont.getHeight())) + 18;
    }
    const auto rows = static_cast<int> (creditLines.size());
    // The product link has a line of its own under the licence.
    const auto linkLine = config.productUrl.isNotEmpty() ? 18 : 0;
    setSize (textColumns + 48, 346 + 18 * rows + linkLine + noticeHeight - (config.supportUrl.isEmpty() ? 72 : 0));

    // The hint strip follows the links, the title and the paw.
    for (auto* child : getChildren())
    {
        const bool link = dynamic_cast<juce::HyperlinkButton*> (child) != nullptr;
        if (link || child == &titleHit || child == &supportButton)
        {
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child))
                tip->setTooltip ({});
            child->addMouseListener (this, false);
        }
    }
}

VersionBadge::Panel::~Panel()
{
    stopTimer();
}

juce::Font VersionBadge::Panel::font (float height) const
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : kestruneamp::appFont (height);
}

void VersionBadge::Panel::makeLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (monospaced (13.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void VersionBadge::Panel::makeLink (Link& link, const juce::String& text, const juce::String& address)
{
    link.setButtonText (text);
    link.setAddress (juce::URL (address));
    link.setFont (monospaced (13.0f), false, juce::Justification::centredLeft);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (config.linkColour));
    link.changeWidthToFitText();
    addAndMakeVisible (link);
}

juce::PropertiesFile* VersionBadge::Panel::store() const
{
    if (badge == nullptr)
        return nullptr;
    const auto& storeOf = badge->checker.getConfig().store;
    return storeOf ? storeOf() : nullptr;
}

void VersionBadge::Panel::onToggle()
{
    if (auto* file = store())
    {
        file->setValue (badge->checker.getConfig().autoCheckKey, autoCheckToggle.getToggleState());
        file->saveIfNeeded();
    }
}

void VersionBadge::Panel::runCheck()
{
    checkButton.setEnabled (false);
    if (badge == nullptr)
        return;

    statusLabel.setText (juce::String::fromUTF8 ("Checking\xe2\x80\xa6"), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, rowText);
    downloadLink.setVisible (false);
    statusLabel.setVisible (true);
    resized();

    juce::Component::SafePointer<Panel> self (this);
    badge->checker.checkNow ([self] (const UpdateChecker::Result& result) {
        if (self == nullptr)
            return;
        self->checkButton.setEnabled (true);
        if (self->badge != nullptr)
            self->badge->repaint();

        if (result.ok && result.updateAvailable)
        {
            self->showUpdate (result.latestVersion, result.releaseUrl.isNotEmpty() ? result.releaseUrl : self->releasesUrl);
            return;
        }
        if (result.ok)
        {
            self->statusLabel.setText (juce::String::fromUTF8 ("\xe2\x9c\x93 Up to date"), juce::dontSendNotification);
            self->statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7be29a));
        }
        else
        {
            self->statusLabel.setText (juce::String::fromUTF8 ("Couldn\xe2\x80\x99t check (offline?)"), juce::dontSendNotification);
            self->statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb0b0b8));
        }
        self->statusLabel.setVisible (true);
        self->resized();
    });
}

void VersionBadge::Panel::showUpdate (const juce::String& latestVersion, const juce::String& address)
{
    statusLabel.setVisible (false);
    downloadLink.setButtonText ((isRelease ? juce::String::fromUTF8 ("\xe2\x86\x91 Update available: v") : juce::String ("Latest release: v"))
                                + latestVersion + juce::String::fromUTF8 ("  \xe2\x80\x94  Download"));
    downloadLink.setAddress (juce::URL (address));
    downloadLink.setTooltip ({});
    downloadLink.setVisible (true);
    resized();
}

void VersionBadge::Panel::copyBuildStamp()
{
    juce::SystemClipboard::copyTextToClipboard (copyText);
    copied = true;
    copiedTicks = 27;
    repaint();
}

void VersionBadge::Panel::mouseEnter (const juce::MouseEvent& event)
{
    auto* from = event.eventComponent;
    juce::String address;
    if (auto* link = dynamic_cast<Link*> (from))
        address = link->getAddress().toString (true);
    else if (from == &titleHit)
        address = titleHit.address;
    else if (from == &supportButton)
        address = supportAddress.toString (true);
    else
        return;

    hovered = from;
    if (address != hint)
    {
        hint = address;
        repaint (hintStrip);
    }
}

void VersionBadge::Panel::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent != hovered || hovered == nullptr)
        return;
    hovered = nullptr;
    if (hint.isNotEmpty())
    {
        hint.clear();
        repaint (hintStrip);
    }
}

void VersionBadge::Panel::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || ! tableBox.contains (event.getPosition()))
        return;

    if (! event.mods.isPopupMenu())
    {
        copyBuildStamp();
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, "Copy build stamp");
    juce::Component::SafePointer<Panel> self (this);
    kestruneamp::showMenuAsync (menu, juce::PopupMenu::Options().withTargetScreenArea ({ event.getScreenX(), event.getScreenY(), 1, 1 }),
                                [self] (int chosen) {
                                    if (chosen == 1 && self != nullptr)
                                        self->copyBuildStamp();
                                });
}

void VersionBadge::Panel::resized()
{
    const int W = getWidth(), H = getHeight();
    auto area = juce::Rectangle<int> (14, 12, W - 28, H - 24);
    hintStrip = { 14, H - 24, W - 28, 18 };
    area.removeFromBottom (24);

    closeRect = { W - 34, 8, 26, 26 };
    closeButton.setBounds (closeRect);

    header = area.removeFromTop (72);
    auto left = header.withWidth (header.getWidth() / 2);
    auto right = header.withLeft (left.getRight());
    markSquare = juce::Rectangle<int> (left.getX(), header.getCentreY() - 33, juce::jmin (66, left.getWidth()), 66);
    nameX = header.getX() + 66 + 10;
    logoSquare = juce::Rectangle<int> (right.getX(), header.getCentreY() - 33, juce::jmin (66, right.getWidth()), 66);
    const int L = left.getWidth() - 66 - 10, B = right.getWidth() - 66 - 10;
    const auto at36 = font (36.0f);
    const auto byName = 36.0f * static_cast<float> (juce::jmax (L, 11) - 10) / juce::jmax (textWidth (at36, config.productName), 1.0f);
    const auto byByline = 36.0f * static_cast<float> (juce::jmax (B, 11) - 10) / juce::jmax (textWidth (at36, config.byline), 1.0f);
    titleSize = juce::jlimit (15.84f, 44.64f, juce::jmin (byName, byByline));
    bylineLink.setFont (font (titleSize), false, juce::Justification::centredLeft);
    const int bylineHeight = static_cast<int> (titleSize) + 10;
    bylineLink.setBounds (right.getX() + 66 + 10, header.getCentreY() - bylineHeight / 2, juce::jmax (B, 0), bylineHeight);
    titleHit.setBounds (left);

    area.removeFromTop (juce::jmin (8, area.getHeight()));
    const int tableStart = area.getY();
    tableTop = tableStart + 5;
    for (size_t k = 0; k < creditLines.size(); ++k)
    {
        auto& line = *creditLines[k];
        const int y = tableTop + 18 * static_cast<int> (k);
        const auto place = [&] (juce::Component& c, size_t column) { c.setBounds (24 + columnX[column], y, columnWidth[column], 18); };
        place (line.nameLabel, 0);
        place (line.versionLink.isVisible() ? static_cast<juce::Component&> (line.versionLink) : line.versionLabel, 1);
        place (line.stateLabel, 2);
        place (line.commitLink.isVisible() ? static_cast<juce::Component&> (line.commitLink) : line.commitLabel, 3);
        place (line.builtLabel, 4);
    }
    const int tableBottom = tableTop + 18 * static_cast<int> (creditLines.size()) + 5;
    tableBox = { 8, tableStart, W - 16, tableBottom - tableStart };
    area.setTop (juce::jmin (area.getBottom(), tableBottom));

    area.removeFromTop (juce::jmin (6, area.getHeight()));
    licenceLabel.setBounds (area.removeFromTop (juce::jmin (18, area.getHeight())));
    if (productLink.isVisible())
    {
        auto line = area.removeFromTop (juce::jmin (18, area.getHeight()));
        productLink.setBounds (line.removeFromLeft (juce::jmin (static_cast<int> (textWidth (monospaced (13.0f), productLink.getButtonText())) + 10,
                                                                line.getWidth())));
    }
    infoLabel.setBounds (area.removeFromTop (juce::jmin (18, area.getHeight())));

    area.removeFromTop (juce::jmin (8, area.getHeight()));
    auto controls = area.removeFromTop (juce::jmin (26, area.getHeight()));
    checkButton.setBounds (controls.removeFromLeft (juce::jmin (area.getWidth(), 220)));
    controls.removeFromLeft (juce::jmin (14, controls.getWidth()));
    autoCheckToggle.setBounds (controls);

    area.removeFromTop (juce::jmin (2, area.getHeight()));
    privacyLabel.setBounds (area.removeFromTop (juce::jmin (18, area.getHeight())));
    area.removeFromTop (juce::jmin (2, area.getHeight()));
    const auto statusRow = area.removeFromTop (juce::jmin (20, area.getHeight()));
    (downloadLink.isVisible() ? static_cast<juce::Component&> (downloadLink) : statusLabel).setBounds (statusRow);

    if (noticeLabel.isVisible())
        noticeLabel.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), noticeHeight)).withTrimmedTop (18));

    supportBox = {};
    pawSquare = {};
    if (supportLink.isVisible())
    {
        supportBox = area.removeFromBottom (juce::jmin (area.getHeight(), 72));
        auto box = supportBox;
        if (promptLabel.isVisible())
            promptLabel.setBounds (box.removeFromLeft (juce::jmin (static_cast<int> (textWidth (juce::Font (18.0f), config.supportPrompt)) + 16,
                                                                   box.getWidth())));
        const auto cell = box.removeFromLeft (juce::jmin (box.getWidth(), 102));
        supportButton.setBounds (cell);
        pawSquare = cell.withSizeKeepingCentre (juce::jmin (34, cell.getWidth()), juce::jmin (34, cell.getHeight()));
        box.removeFromLeft (juce::jmin (16, box.getWidth()));
        supportLink.setBounds (box.removeFromLeft (
            juce::jmin (box.getWidth(), static_cast<int> (textWidth (juce::Font (18.0f, juce::Font::bold), config.supportLabel)) + 10)));
    }
}

void VersionBadge::Panel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const juce::Colour line (config.lineColour), text (config.textColour), accent (config.accentColour);

    if (inOverlay)
    {
        const auto card = juce::Rectangle<float> (1.0f, 1.0f, static_cast<float> (W - 2), static_cast<float> (H - 2));
        g.setColour (juce::Colour (config.backgroundColour));
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (line.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawRoundedRectangle (card, 8.0f, 1.0f);
    }

    const auto markSize = static_cast<float> (markSquare.getHeight());
    const auto markX = markSquare.toFloat().getCentreX(), centreY = header.toFloat().getCentreY();
    if (config.markPainter)
        config.markPainter (g, markX, centreY, markSize);
    else
        kestruneamp::drawEmblem (g, false, markX, centreY, markSize);

    const auto titleFont = font (titleSize);
    g.setFont (titleFont);
    g.setColour (titleHit.isMouseOver (true) ? kestruneamp::lightened (text, 1.0f / 1.35f) : text);
    g.drawSingleLineText (config.productName, nameX,
                          juce::roundToInt (centreY + (titleFont.getAscent() - titleFont.getDescent()) / 2.0f));

    if (! logoSquare.isEmpty())
    {
        const auto logoX = logoSquare.toFloat().getCentreX();
        if (config.logoPainter)
            config.logoPainter (g, logoX, centreY, markSize);
        else
            drawBuiltInLogo (g, juce::Rectangle<float> (markSize, markSize).withCentre ({ logoX, centreY }));
    }

    if (closeButton.isVisible())
    {
        const auto r = closeRect.toFloat();
        const auto i = 0.3f * r.getWidth();
        g.setColour (text.withAlpha (closeButton.isMouseOver() ? 1.0f : 0.55f));
        g.drawLine (r.getX() + i, r.getY() + i, r.getRight() - i, r.getBottom() - i, 1.6f);
        g.drawLine (r.getX() + i, r.getBottom() - i, r.getRight() - i, r.getY() + i, 1.6f);
    }

    const auto box = tableBox.toFloat();
    g.setColour (juce::Colour (0x38000000));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (line.withAlpha (static_cast<juce::uint8> (0x29)));
    for (int k = 1; k < static_cast<int> (creditLines.size()); ++k)
        g.fillRect (box.getX() + 6.0f, static_cast<float> (tableTop + 18 * k), box.getWidth() - 12.0f, 1.0f);
    g.setColour (line.withAlpha (static_cast<juce::uint8> (0x47)));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    if (! pawSquare.isEmpty())
    {
        const auto glow = juce::jmin (std::sin (pulsePhase) * 0.5f + 0.5f + (supportButton.isMouseOver() ? 0.45f : 0.0f), 1.0f);
        const auto square = pawSquare.toFloat();
        const auto s = square.getWidth();
        g.setColour (accent.withAlpha (0.1f * glow + 0.06f));
        g.fillEllipse (square.expanded (0.55f * s));
        g.setColour (accent.withAlpha (0.14f * glow + 0.1f));
        g.fillEllipse (square.expanded (0.22f * s));
        g.setColour (saturated (accent, 0.14f * glow + 0.86f));
        const auto unit = s / 40.0f;
        const struct
        {
            float w, h, x, y, angle;
        } toes[] { { 19.0f, 14.0f, 20.0f, 26.0f, 0.0f },
                   { 6.6f, 9.4f, 9.0f, 15.0f, -0.55f },
                   { 6.6f, 9.4f, 31.0f, 15.0f, 0.55f },
                   { 6.6f, 9.4f, 15.6f, 9.6f, -0.18f },
                   { 6.6f, 9.4f, 24.4f, 9.6f, 0.18f } };
        for (const auto& toe : toes)
        {
            juce::Path p;
            const auto cx = square.getX() + toe.x * unit, cy = square.getY() + toe.y * unit;
            p.addEllipse (cx - toe.w * unit / 2.0f, cy - toe.h * unit / 2.0f, toe.w * unit, toe.h * unit);
            p.applyTransform (juce::AffineTransform::rotation (toe.angle, cx, cy));
            g.fillPath (p);
        }
    }

    if (copied)
    {
        g.setColour (accent);
        g.setFont (juce::Font (13.0f));
        g.drawText (juce::String::fromUTF8 ("copied \xe2\x9c\x93"), tableBox.reduced (10, 4), juce::Justification::bottomRight, false);
    }

    if (hint.isNotEmpty())
    {
        g.setColour (text.withAlpha (static_cast<juce::uint8> (0x9e)));
        g.setFont (monospaced (13.0f));
        g.drawText (hint, hintStrip, juce::Justification::centredLeft, true);
    }
}

void VersionBadge::Panel::timerCallback()
{
    if (copiedTicks > 0 && --copiedTicks == 0)
    {
        copied = false;
        repaint();
    }

    pulsePhase += 0.14f;
    if (pulsePhase > juce::MathConstants<float>::twoPi)
        pulsePhase -= juce::MathConstants<float>::twoPi;

    if (supportLink.isVisible())
    {
        supportLink.setColour (juce::HyperlinkButton::textColourId,
                               saturated (juce::Colour (config.accentColour), (std::sin (pulsePhase) * 0.5f + 0.5f) * 0.14f + 0.86f));
        repaint (supportBox);
    }
}
} // namespace wendmark::appkit
