#include "cabir/Look.h"
#include "cabir/UiLook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace
{
// The faceplate's colours, in palette order; the drawn cabinet views must match the faceplate.
const std::pair<std::uint32_t cabir::ui::Palette::*, std::uint32_t> faceplatePalette[] {
    { &cabir::ui::Palette::markA, 0xffff8a3d },
    { &cabir::ui::Palette::accent, 0xff9778ff },
    { &cabir::ui::Palette::markB, 0xffb9a6ff },
    { &cabir::ui::Palette::shade, 0xff111119 },
    { &cabir::ui::Palette::body, 0xff15151f },
    { &cabir::ui::Palette::baffle, 0xff050509 },
    { &cabir::ui::Palette::accentWash, 0x1f9778ff },
    { &cabir::ui::Palette::accentLine, 0x3d9778ff },
    { &cabir::ui::Palette::text, 0xffece9f6 },
    { &cabir::ui::Palette::textSoft, 0xffa6a2bd },
    { &cabir::ui::Palette::textDim, 0xff6f6b86 },
};
} // namespace

TEST (CabinetLook, bothSharedLooksStartWithTheFaceplatePalette)
{
    static_assert (sizeof (cabir::ui::Palette) == 11 * sizeof (std::uint32_t));

    const cabir::ui::Palette& host = cabir::Look::get();
    const cabir::ui::Palette& views = cabir::ui::Look::get();

    for (const auto& [member, argb] : faceplatePalette)
    {
        EXPECT_EQ (host.*member, argb);
        EXPECT_EQ (views.*member, argb);
    }
}

TEST (CabinetLook, theSharedLooksAreBuiltOnceAndKeepWhatTheirUsersWrite)
{
    auto& host = cabir::Look::install();
    auto& views = cabir::ui::Look::get();
    const auto hostBefore = host;
    const auto viewsBefore = views;
    EXPECT_EQ (&cabir::Look::get(), &host);

    host.markA = 0x80123456;
    EXPECT_EQ (cabir::Look::install().markA, 0x80123456u) << "installing again must not reset the look";

    views.ascent = [] (float size) { return size; };
    EXPECT_EQ (&cabir::ui::Look::get(), &views);
    EXPECT_EQ (cabir::ui::Look::get().ascent (5.0f), 5.0f);

    host = hostBefore;
    views = viewsBefore;
}

TEST (CabinetLook, theFrameworkLookDefaultsToThePlainDefaultFontAndTrackedText)
{
    const auto& look = cabir::Look::get();

    const auto font = look.font (13.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);

    const auto* draw = look.drawText.target<decltype (&cabir::drawTrackedText)>();
    const auto* width = look.textWidth.target<decltype (&cabir::trackedTextWidth)>();
    ASSERT_NE (draw, nullptr);
    ASSERT_NE (width, nullptr);
    EXPECT_EQ (*draw, &cabir::drawTrackedText);
    EXPECT_EQ (*width, &cabir::trackedTextWidth);
}

TEST (CabinetLook, theFrameworkFreeLookEstimatesTextByItsBytes)
{
    const auto& look = cabir::ui::Look::get();

    EXPECT_NEAR (look.measure ("8x10", 10.0f, 0.1f), 28.0f, 1.0e-5f);
    EXPECT_EQ (look.measure ("", 10.0f, 0.1f), 0.0f);
    EXPECT_NEAR (look.measure ("\xc3\xa9", 10.0f, 0.0f), 12.0f, 1.0e-5f) << "a two-byte character counts twice";
    EXPECT_FLOAT_EQ (look.ascent (10.0f), 8.0f);
}
