// Arbitrary text as the visitor's sprite sheet description. Whatever it says, the atlas grid keeps
// at least one column and row, a cell keeps a size and the scale stays finite: the drawing divides
// by them. A crash, a sanitizer report or a broken value is a finding.
#include "editions/c/scene/SpriteSheet.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    const auto sheet = kestruneamp::fathomel::parseSpriteSheet (text);
    if (sheet.columns < 1 || sheet.rows < 1 || ! (sheet.cellWidth > 0.0) || ! (sheet.cellHeight > 0.0)
        || ! std::isfinite (sheet.pixelsPerMetre) || sheet.text != text)
        std::abort();
    return 0;
}
