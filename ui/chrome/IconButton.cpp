#include "IconButton.h"

#include "ChromeTheme.h"

#include <cmath>

namespace wendmark::appkit
{
namespace
{
void polyline (juce::Path& path, std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    bool first = true;
    for (const auto& p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    if (closed)
        path.closeSubPath();
}

void tray (juce::Path& path)
{
    polyline (path, { { 5, 14 }, { 5, 21 }, { 19, 21 }, { 19, 14 } });
}

void floppy (juce::Path& path)
{
    polyline (path, { { 4, 4 }, { 15, 4 }, { 20, 9 }, { 20, 20 }, { 4, 20 } }, true);
    polyline (path, { { 8, 4 }, { 8, 8.5f }, { 14, 8.5f }, { 14, 4 } });
}
} // namespace

IconButton::IconButton (int iconIndex) : juce::Button ("icon"), icon (iconIndex)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::Placement IconButton::placement (float w, float h, bool withPlate)
{
    Placement p;
    p.margin = std::min (w, h) * (withPlate ? 0.28f : 0.2f);
    const float aw = std::max (w - 2.0f * p.margin, 0.0f);
    const float ah = std::max (h - 2.0f * p.margin, 0.0f);
    p.scale = std::min (aw / 24.0f, ah / 24.0f);
    p.origin = { (aw - 24.0f * p.scale) * 0.5f + p.margin, (ah - 24.0f * p.scale) * 0.5f + p.margin };
    return p;
}

IconButton::Shape IconButton::shapeOf (int iconIndex)
{
    Shape s;
    auto& p = s.stroked;

    switch (iconIndex)
    {
        case 0:
            tray (p);
            polyline (p, { { 12, 16 }, { 12, 4 } });
            polyline (p, { { 8, 8 }, { 12, 4 }, { 16, 8 } });
            break;
        case 2:
        case 3:
        {
            p.startNewSubPath (17.715769f, 8.7f);
            for (double u = 1.0971975; u < 6.0213857; u += 0.05)
                p.lineTo (static_cast<float> (12.0 + 6.6 * std::sin (u)), static_cast<float> (12.0 - 6.6 * std::cos (u)));
            p.lineTo (10.291793f, 5.6248903f);
            polyline (s.filled, { { 13.479348f, 4.770787f }, { 8.615543f, 9.801035f }, { 6.752044f, 2.8463697f } }, true);
            break;
        }
        case 4:
        {
            polyline (p, { { 22.5f, 12 }, { 19.391f, 15.0615f }, { 19.4246f, 19.4246f }, { 15.0615f, 19.391f }, { 12, 22.5f }, { 8.9385f, 19.391f }, { 4.5754f, 19.4246f }, { 4.6090f, 15.0615f }, { 1.5f, 12 }, { 4.6090f, 8.9385f }, { 4.5754f, 4.5754f }, { 8.9385f, 4.6090f }, { 12, 1.5f }, { 15.0615f, 4.6090f }, { 19.4246f, 4.5754f }, { 19.391f, 8.9385f } },
                      true);
            p.addEllipse (8.3f, 8.3f, 7.4f, 7.4f);
            break;
        }
        case 5:
            polyline (p, { { 4, 7 }, { 20, 7 } });
            polyline (p, { { 9.5f, 7 }, { 9.5f, 4.5f }, { 14.5f, 4.5f }, { 14.5f, 7 } });
            polyline (p, { { 6.5f, 7 }, { 7.6f, 21 }, { 16.4f, 21 }, { 17.5f, 7 } });
            for (const float x : { 10.0f, 12.0f, 14.0f })
                polyline (p, { { x, 10 }, { x, 18 } });
            break;
        case 6:
            floppy (p);
            polyline (p, { { 7, 20 }, { 7, 13 }, { 17, 13 }, { 17, 20 } });
            break;
        case 7:
            floppy (p);
            polyline (p, { { 12, 12.5f }, { 12, 18.5f } });
            polyline (p, { { 9, 15.5f }, { 15, 15.5f } });
            break;
        default: // icon 1
            tray (p);
            polyline (p, { { 12, 4 }, { 12, 16 } });
            polyline (p, { { 8, 12 }, { 12, 16 }, { 16, 12 } });
            break;
    }
    return s;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const bool disabled = chrome::disabledHere (*this);

    if (plate)
    {
        const juce::Rectangle<float> area (0.5f, 0.5f, w - 1.0f, h - 1.0f);
        g.setColour (plateColour);
        g.fillRoundedRectangle (area, 4.0f);
        if (highlighted || down)
        {
            g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (highlighted ? 0x1e : 0x14)));
            g.fillRoundedRectangle (area, 4.0f);
        }
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (disabled ? 0x66 : 0xd9)));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
    }
    else if (highlighted || down)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (highlighted ? 0x1e : 0x14)));
        g.fillRoundedRectangle ({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, 4.0f);
    }

    const auto at = placement (w, h, plate);
    auto transform = juce::AffineTransform::scale (at.scale).translated (at.origin);
    if (icon == 2)
        transform = juce::AffineTransform::scale (-at.scale, at.scale).translated (at.origin.x + 24.0f * at.scale, at.origin.y);

    const float factor = disabled ? 0.35f : highlighted ? 1.0f
                                                        : 0.82f;
    const auto alpha = std::min (255, static_cast<int> (std::lround (colour.getAlpha() * factor)));
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (alpha)));

    const auto shape = shapeOf (icon);
    g.strokePath (shape.stroked, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
    if (! shape.filled.isEmpty())
        g.fillPath (shape.filled, transform);
}
} // namespace wendmark::appkit
