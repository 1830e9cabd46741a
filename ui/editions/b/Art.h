#pragma once

#include "windscreen/Picture.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace juce
{
class Image;
}

// Edition B's shipped art: the files of its art folder ("Faces/QuorvaleBass" under the factory
// folder, or file by file the folder QUOR_ART_DIR names) that the world reads on its GL thread, and
// the pictures the editor's controls share.
namespace kestruneamp::quor
{
// The art sources: five callables that read the art afresh on every call, from any thread. Built on
// the message thread, moved into the world's drive and called on its render thread. Nothing is
// reported: absence is an empty callable (a dashboard absent when the record was built), an empty
// picture, list, text or byte list. Only regular files are read (a pipe or device could block the
// caller), and memory that cannot be had gives the empty result.
struct Art
{
    // The light and the dark dashboard pictures, "dashboard.webp" and "dashboard_dark.webp".
    std::function<tallowby::Picture()> dashboard;
    std::function<tallowby::Picture()> dashboardDark;
    // The finds: one entry per "*3d" folder of the finds folder holding a ".mesh" file (case
    // ignored), its name, "/" and its first mesh's name without the extension, sorted by name.
    std::function<std::vector<std::string>()> finds;
    // A file of the finds folder (a relative path, '/' separated) as UTF-8 text, or its bytes.
    std::function<std::string (const std::string&)> findText;
    std::function<std::vector<std::uint8_t> (const std::string&)> findBytes;
};

// The art sources of the edition's folder. Only the two dashboards' presence is checked now;
// everything else is resolved and read on each call.
Art shippedArt();

// The finds: QUOR_ART_DIR's "finds" when that variable is set and the folder exists, else the
// faces folder's "finds", whether or not it exists.
juce::File findsFolder();

// The pictures the editor's face shares, loaded once per process on first use: 0 the dashboard,
// 1 the drive knob, 2 the tone knob, 3 the fader cap; 4 stays empty. A missing or unreadable file
// leaves its slot empty.
const std::array<juce::Image, 5>& artImages();
} // namespace kestruneamp::quor
