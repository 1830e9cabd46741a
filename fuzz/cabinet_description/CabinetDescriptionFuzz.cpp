// Arbitrary bytes as a drawn cabinet's text, as the saved state or a preset file brings it: the
// reader must accept or refuse without crashing, an accepted description must hold only what its
// vocabulary allows, and its text must read back to a description that writes the same text.
#include "cabir/State.h"
#include "cabir/Vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

void checkAccepted (const cabir::State& state)
{
    using namespace kestruneamp::device::Cabinets;

    require (! state.box.empty());
    const auto& vocabulary = hasBox (bassVocabulary().boxes, state) ? bassVocabulary() : guitarVocabulary();
    require (hasBox (vocabulary.boxes, state));
    require (cabir::State::micAllowed (vocabulary.mics, state.micA) && cabir::State::micAllowed (vocabulary.mics, state.micB));
    require (state.back >= -1 && state.back <= 3);
    require (state.blend >= 0.0 && state.blend <= 1.0);

    // Every accepted value is writable; the text reads back to a description with the same text.
    const auto text = cabir::State::writeToml (state);
    require (! text.empty());
    const auto again = cabir::State::parseValidated (text);
    require (again.has_value());
    require (cabir::State::writeToml (*again) == text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);

    // As the state brings it: a zero-terminated text (an inner zero ends it).
    const auto parsed = cabir::State::fromText (text.c_str());
    if (parsed.ok)
        checkAccepted (parsed.state);
    else
        require (parsed.state == cabir::State {});

    // As a preset file brings it: every byte.
    if (const auto state = cabir::State::parseValidated (std::string_view (text)))
        checkAccepted (*state);
    return 0;
}
