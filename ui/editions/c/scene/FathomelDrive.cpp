#include "editions/c/scene/FathomelDrive.h"

#include "editions/c/scene/ArtSource.h"
#include "face/EditionArt.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::fathomel
{
using namespace juce::gl;

FathomelDrive::FathomelDrive() = default;

FathomelDrive::~FathomelDrive() = default;

void FathomelDrive::setHitMask (const tallowby::Picture& dashboard)
{
    maskWidth = maskHeight = 0;
    hitMask.clear();
    const auto w = dashboard.width, h = dashboard.height;
    if (w <= 0 || h <= 0 || dashboard.rgba.size() != static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * 4)
        return;
    maskWidth = (w + 3) / 4;
    maskHeight = (h + 3) / 4;
    hitMask.resize (static_cast<std::size_t> (maskWidth) * static_cast<std::size_t> (maskHeight));
    for (int y = 0; y < maskHeight; ++y)
        for (int x = 0; x < maskWidth; ++x)
            hitMask[static_cast<std::size_t> (y * maskWidth + x)] =
                dashboard.rgba[(static_cast<std::size_t> (4 * y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (4 * x)) * 4 + 3];
}

bool FathomelDrive::hitTest (float u, float v) const
{
    if (hitMask.empty())
        return true;
    // Truncated towards zero in single precision, then clamped into the mask.
    const auto cell = [] (float f, int size) {
        const float scaled = std::trunc (f * static_cast<float> (size));
        return std::isnan (scaled) ? 0 : static_cast<int> (std::clamp (scaled, 0.0f, static_cast<float> (size - 1)));
    };
    return hitMask[static_cast<std::size_t> (cell (v, maskHeight) * maskWidth + cell (u, maskWidth))] < 128;
}

bool FathomelDrive::buildGl()
{
    travel.ensureWorld();
    return gl.build();
}

void FathomelDrive::render (int width, int height, unsigned targetFramebuffer, int x, int y, float renderScale)
{
    if (width <= 0 || height <= 0 || ! gl.built())
        return;
    gl.frame (width, height, targetFramebuffer, x, y, renderScale);
}

bool FathomelDrive::readPixels (std::vector<std::uint8_t>& rgba, int& width, int& height)
{
    const auto& output = gl.outputTarget;
    if (output.framebuffer == 0 || output.width == 0)
        return false;
    rgba.resize (static_cast<std::size_t> (output.width) * static_cast<std::size_t> (output.height) * 4, 0);
    GLint previous = 0;
    glGetIntegerv (GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, output.framebuffer);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, output.width, output.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer (GL_READ_FRAMEBUFFER, static_cast<GLuint> (previous));
    width = output.width;
    height = output.height;
    return true;
}

void FathomelDrive::setPasses (int passes)
{
    gl.passes = std::clamp (passes, 1, 16);
}

bool FathomelDrive::ready() const
{
    return gl.live && gl.dashboardTexture != 0 && gl.seaTexture != 0;
}

std::unique_ptr<tallowby::Drive> newFathomelDrive()
{
    auto dashboard = pictureSource ("dashboard.webp");
    auto sea = pictureSource ("sea.webp");
    auto atlas = pictureSource ("atlas.webp");
    const auto text = face::artText ("MarluneBass", "sprites.txt", "FATHOMEL_ART_DIR").toStdString();

    auto drive = std::make_unique<FathomelDrive>();
    if (dashboard)
        drive->setHitMask (dashboard());
    auto& gl = drive->renderer();
    gl.dashboardSource = std::move (dashboard);
    gl.seaSource = std::move (sea);
    gl.atlasSource = std::move (atlas);
    gl.sprites = parseSpriteSheet (text);
    gl.halfAngleTangent = 18.0 / 13.0;
    gl.shear = -0.2339;
    return drive;
}
} // namespace kestruneamp::fathomel
