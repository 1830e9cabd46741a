#pragma once

#include <optional>
#include <vector>

namespace kestruneamp
{
class Workspace;
}

namespace kestruneamp::face
{
// The delay's tap tempo: a run of taps on the "DELAY" caption, each tempo from the mean of the
// last four gaps, 40 to 240 BPM. A run holds one labelled workspace edit "Tap tempo" open from its
// first tap to its end, so every tempo it sets becomes one undo step. The console ends a run 2 s
// after its last tap and before most of its commands, and before it goes. Time is the face widgets' clock, which tests
// set by hand. Message thread only.
class TapTempo
{
public:
    static constexpr double longestGapMs = 2000.0;

    TapTempo();

    // A tap now: the first opens the run and its edit in the workspace, later ones give the tempo
    // to set; a gap above 2 s is not counted.
    std::optional<int> tap (Workspace& workspace);
    // Closes an open run and its edit; false when none was open.
    bool end (Workspace& workspace);

    bool isActive() const noexcept { return active; }
    const std::vector<double>& gaps() const noexcept { return gapsMs; }

private:
    bool active = false;
    double lastTapMs = 0.0;
    std::vector<double> gapsMs; // oldest first, at most four
};
} // namespace kestruneamp::face
