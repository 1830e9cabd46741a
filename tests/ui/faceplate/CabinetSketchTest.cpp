#include "cabir/UiLook.h"
#include "cabir/Vocabulary.h"
#include "faceplate/CabinetBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Sketch = kestruneamp::CabinetBlock::Sketch;

namespace
{
// Every drawing call of a paint, with the colour it was made in.
struct RecordingGraphics : cabir::ui::Graphics
{
    struct Call
    {
        std::string op;
        std::uint32_t colour;
        float x, y, w, h, corner, thickness;
        float centreX() const { return x + w / 2.0f; }
        float centreY() const { return y + h / 2.0f; }
    };

    void setColour (std::uint32_t argb) override { colour = argb; }
    void fillRoundedRect (float x, float y, float w, float h, float c) override { calls.push_back ({ "fillRounded", colour, x, y, w, h, c, 0 }); }
    void drawRoundedRect (float x, float y, float w, float h, float c, float t) override { calls.push_back ({ "drawRounded", colour, x, y, w, h, c, t }); }
    void fillEllipse (float x, float y, float w, float h) override { calls.push_back ({ "fillEllipse", colour, x, y, w, h, 0, 0 }); }
    void drawEllipse (float x, float y, float w, float h, float t) override { calls.push_back ({ "drawEllipse", colour, x, y, w, h, 0, t }); }

    // The opaque black rounded fills that are not the horn's driver slot: the ports.
    std::vector<Call> ports (bool hasHorn) const
    {
        std::vector<Call> found;
        for (const auto& c : calls)
            if (c.op == "fillRounded" && c.colour == 0xff000000u)
                found.push_back (c);
        if (hasHorn && ! found.empty())
            found.pop_back(); // the horn's driver slot comes after the port
        return found;
    }

    std::uint32_t colour = 0;
    std::vector<Call> calls;
};

int boxIndexOf (const char* id) { return kestruneamp::device::Cabinets::bassVocabulary().boxIndex (id); }

RecordingGraphics sketched (const char* box, Sketch::Model model = {}, float width = 200.0f, float height = 200.0f)
{
    RecordingGraphics g;
    Sketch::draw (g, cabir::ui::Palette {}, boxIndexOf (box), model, width, height);
    return g;
}
} // namespace

TEST (CabinetSketch, scalesToTheLargestBoxAndRightAlignsTheBox)
{
    EXPECT_FLOAT_EQ (Sketch::scaleFor (72.0f, 200.0f), 50.0f);            // the width limit
    EXPECT_NEAR (Sketch::scaleFor (400.0f, 100.0f), 78.0f / 1.24f, 1e-4); // e = 78
    EXPECT_FLOAT_EQ (Sketch::scaleFor (400.0f, 22.0f), 0.0f);

    // The body of "8x10-plain" (0.64 × 1.24 m) at 50 px/m: 28 px from the right, 8 px from the bottom.
    const auto g = sketched ("8x10-plain", {}, 72.0f, 200.0f);
    const auto& body = g.calls.front();
    EXPECT_EQ (body.op, "fillRounded");
    EXPECT_NEAR (body.x + body.w, 72.0f - 28.0f, 1e-3);
    EXPECT_NEAR (body.y + body.h, 200.0f - 8.0f, 1e-3);
    EXPECT_NEAR (body.w, 0.64f * 50.0f, 1e-3);
}

// In the wave of a 226 px cabinet block the box would cover the info line at the bottom left: it
// lifts itself above it (here that keeps it larger than narrowing would), and it moves left of a
// text at its right; each time 4 px away.
TEST (CabinetSketch, theBoxYieldsToTheWavesTextsUnderIt)
{
    const float w = 148.0f, h = 110.0f, boxWidth = 0.64f, boxHeight = 1.24f;
    const auto free = Sketch::boxArea (boxWidth, boxHeight, w, h, {});
    const juce::Rectangle<float> info (8.0f, h - 20.0f, 72.0f, 12.0f), labels (w - 18.0f, 20.0f, 16.0f, 40.0f);
    ASSERT_TRUE (free.intersects (info.expanded (4.0f))) << "the fixture covers the info line";

    const auto lifted = Sketch::boxArea (boxWidth, boxHeight, w, h, { info });
    EXPECT_NEAR (lifted.getBottom(), info.getY() - 4.0f, 1e-3);
    EXPECT_NEAR (lifted.getRight(), free.getRight(), 1e-3);
    EXPECT_GT (lifted.getWidth(), free.getRight() - info.getRight() - 4.0f) << "wider than the narrowed box";

    const juce::Rectangle<float> wideInfo (8.0f, 20.0f, 75.0f, 80.0f); // a tall text: narrowing keeps more
    const auto narrowed = Sketch::boxArea (boxWidth, boxHeight, w, h, { wideInfo });
    EXPECT_NEAR (narrowed.getX(), wideInfo.getRight() + 4.0f, 1e-3);
    EXPECT_NEAR (narrowed.getBottom(), free.getBottom(), 1e-3);

    const auto moved = Sketch::boxArea (boxWidth, boxHeight, w, h, { labels.withX (free.getRight() - 6.0f) });
    EXPECT_NEAR (moved.getRight(), free.getRight() - 10.0f, 1e-3);
    EXPECT_EQ (Sketch::boxArea (boxWidth, boxHeight, w, h, { labels }), free) << "a text clear of the box moves nothing";
}

TEST (CabinetSketch, roundBoxesHaveFourPixelCornersAndTheOthersTwo)
{
    EXPECT_FLOAT_EQ (sketched ("4x10-round").calls.front().corner, 4.0f);
    EXPECT_FLOAT_EQ (sketched ("4x10-neo").calls.front().corner, 2.0f);
}

TEST (CabinetSketch, drawsAPortOnlyWhereTheBackMakesOne)
{
    struct Case
    {
        const char* box;
        int back;
        int ports;
        float x, y; // metres, when a port is drawn
        float width;
    };
    const Case cases[] = {
        { "2x10-classic", 1, 0, 0, 0, 0 }, // own back ported, no port of its own
        { "2x10-classic", 0, 0, 0, 0, 0 },
        { "4x10-classic", 1, 1, 0.0f, -0.285f, 0.2f }, // own back closed: a port at its bottom centre
        { "1x15-classic", 0, 0, 0, 0, 0 },             // closed: its own port is not drawn
        { "1x15-classic", -1, 1, 0.0f, -0.22f, 0.2f },
    };
    const float s = Sketch::scaleFor (200.0f, 200.0f);
    for (const auto& c : cases)
    {
        Sketch::Model model;
        model.back = c.back;
        const auto g = sketched (c.box, model);
        const auto& vocabulary = kestruneamp::device::Cabinets::bassVocabulary();
        const auto& box = vocabulary.boxes[static_cast<size_t> (boxIndexOf (c.box))];
        const auto ports = g.ports (box.hasHorn);
        ASSERT_EQ (static_cast<int> (ports.size()), c.ports) << c.box << " back " << c.back;
        if (c.ports == 0)
            continue;
        const auto& body = g.calls.front();
        EXPECT_NEAR (ports[0].centreX(), body.centreX() + s * c.x, 1e-3) << c.box;
        EXPECT_NEAR (ports[0].centreY(), body.centreY() - s * c.y, 1e-3) << c.box;
        EXPECT_NEAR (ports[0].w, s * c.width, 1e-3) << c.box;
    }
}

TEST (CabinetSketch, microphoneDotsLieOnTheFirstDriverWithAOnTop)
{
    Sketch::Model model;
    model.micBOn = true;
    model.micAPosition = model.micBPosition = { 0.5f, 0.25f };
    const auto g = sketched ("4x10-plain", model);
    ASSERT_GE (g.calls.size(), 2u);
    const auto& a = g.calls.back();
    const auto& b = g.calls[g.calls.size() - 2];
    EXPECT_EQ (a.colour, cabir::ui::Palette {}.markA);
    EXPECT_EQ (b.colour, cabir::ui::Palette {}.markB);
    EXPECT_FLOAT_EQ (a.x, b.x);
    EXPECT_FLOAT_EQ (a.w, 10.0f);

    // The first driver of "4x10-plain" at (-0.15, 0.15), radius 0.105.
    const float s = Sketch::scaleFor (200.0f, 200.0f);
    const auto& body = g.calls.front();
    EXPECT_NEAR (a.centreX(), body.centreX() + s * (-0.15f + 0.105f * 0.5f), 1e-3);
    EXPECT_NEAR (a.centreY(), body.centreY() - s * (0.15f + 0.105f * 0.25f), 1e-3);
}

TEST (CabinetSketch, aShortViewDrawsOnlyTheDotsAndNoBoxDrawsNothing)
{
    Sketch::Model model;
    model.micBOn = true;
    const auto g = sketched ("4x10-neo", model, 150.0f, 22.0f);
    int visibleBoxParts = 0;
    for (const auto& c : g.calls)
        if (c.op != "fillEllipse" && c.w > 0.0f && c.h > 0.0f)
            ++visibleBoxParts;
    EXPECT_EQ (visibleBoxParts, 0);
    const auto& a = g.calls.back();
    EXPECT_EQ (a.op, "fillEllipse");
    EXPECT_FLOAT_EQ (a.centreX(), 150.0f - 28.0f);
    EXPECT_FLOAT_EQ (a.centreY(), 14.0f);

    EXPECT_TRUE (sketched ("4x12-closed").calls.empty()); // a guitar box: -1
}
