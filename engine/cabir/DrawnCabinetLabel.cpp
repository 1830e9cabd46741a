#include "DrawnCabinetLabel.h"

#include "cabir/Vocabulary.h"

#include <algorithm>
#include <string>

namespace kestruneamp
{
namespace
{
// ASCII letters only: ids are ASCII, and other bytes must pass through untouched.
std::string asciiCapitals (std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char> (c - 'a' + 'A');
    return text;
}

// The nominal driver size in inches that a drawn radius stands for.
int nominalInches (float radius)
{
    if (radius > 0.15f)
        return 15;
    if (radius > 0.12f)
        return 12;
    if (radius > 0.095f)
        return 10;
    if (radius > 0.07f)
        return 8;
    return 6;
}

int indexIn (const std::vector<std::string>& list, const std::string& id)
{
    const auto found = std::find (list.begin(), list.end(), id);
    return found == list.end() ? -1 : static_cast<int> (found - list.begin());
}

std::string cabinetPart (const cabir::State& state, const device::Cabinets::Vocabulary& vocabulary, int boxIndex)
{
    if (boxIndex < 0)
        return state.box;

    const auto& box = vocabulary.boxes[static_cast<size_t> (boxIndex)];
    std::string text = std::to_string (box.drivers.size()) + "x" + std::to_string (nominalInches (box.driverRadius));

    static constexpr const char* backWords[] = { "CLOSED", "PORTED", "OPEN", "HALF" };
    if (state.back >= 0 && state.back <= 3 && state.back != vocabulary.ownBack (box))
        (text += ' ') += backWords[state.back];

    const int speaker = indexIn (vocabulary.speakers, state.speaker);
    if (speaker >= 0 && speaker != indexIn (vocabulary.speakers, box.defaultSpeaker)
        && static_cast<size_t> (speaker) < vocabulary.speakerLabels.size())
        (text += ' ') += vocabulary.speakerLabels[static_cast<size_t> (speaker)];

    if (state.wall)
        text += " WALL";
    if (! state.cone.empty())
        (text += ' ') += asciiCapitals (state.cone);

    const int room = indexIn (vocabulary.rooms, state.room);
    if (room >= 0 && static_cast<size_t> (room) < vocabulary.roomLabels.size())
        (text += ' ') += vocabulary.roomLabels[static_cast<size_t> (room)];
    return text;
}

std::string micText (const cabir::State::Mic& mic, const device::Cabinets::Vocabulary& vocabulary, int boxIndex)
{
    if (! mic.model.empty())
        return asciiCapitals (mic.model);
    if (boxIndex >= 0)
        return asciiCapitals (vocabulary.boxes[static_cast<size_t> (boxIndex)].defaultMic);
    return {};
}
} // namespace

juce::String drawnCabinetLabel (const std::optional<cabir::State>& description)
{
    if (! description.has_value())
        return {};

    const auto& state = *description;
    const auto& vocabulary = device::Cabinets::bassVocabulary();
    const int boxIndex = vocabulary.boxIndex (state.box);

    std::string mics;
    if (state.micA.on)
        mics += micText (state.micA, vocabulary, boxIndex);
    if (state.micA.on && state.micB.on)
        mics += "+";
    if (state.micB.on)
        mics += micText (state.micB, vocabulary, boxIndex);

    std::string label = cabinetPart (state, vocabulary, boxIndex);
    (label += " \xc2\xb7 ") += mics;
    return juce::String::fromUTF8 (label.data(), static_cast<int> (label.size()));
}
} // namespace kestruneamp
