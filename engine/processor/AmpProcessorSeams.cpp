// The processor's steps that belong to subsystems built by later issues. Each function below is a
// seam: it does the least that keeps the processor whole until its issue lands, and that issue
// replaces it (and removes it from this file):
//   - the drawn cabinet: the cabinet synthesis issue (its seams are in CabinetSeams.cpp);
//   - the tuner strings and the tuner analysis: the tuner issue.
#include "AmpProcessor.h"

namespace kestruneamp
{
void AmpProcessor::setUpChainStages()
{
    // Seam: the tuner analysis gets its six strings (MIDI notes 40 to 64 at 440 Hz) here from the
    // tuner issue.
}

void AmpProcessor::runTunerAnalysis() {}             // seam: tuner issue
} // namespace kestruneamp
