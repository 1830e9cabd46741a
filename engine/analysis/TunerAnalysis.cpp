#include "TunerAnalysis.h"

namespace kestruneamp
{
void TunerAnalysis::setStrings() noexcept
{
    for (std::size_t k = 0; k < targets.size(); ++k)
        targets[k] = stringTargetHz (midiNotes[k], reference);
    reset();
}

void TunerAnalysis::setTuning (const Tuning& row, double referenceHz) noexcept
{
    tuningId = row.id;
    tuningLabel = row.label;
    stringCount = clampedStringCount (row.stringCount);
    midiNotes = row.midiNotes;
    setStrings();
    reference = referenceHz > 0.0 ? referenceHz : 440.0;
    setStrings();
}

void TunerAnalysis::reset() noexcept
{
    result = TunerResult {};
    result.count = stringCount;
    for (std::size_t k = 0; k < targets.size(); ++k)
        result.readings[k].target = static_cast<float> (targets[k]);
}
} // namespace kestruneamp
