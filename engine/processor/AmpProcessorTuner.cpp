// The processor's side of the tuner: the driver's tick on the timer and the hum record at each
// preparation.
#include "AmpProcessor.h"

#include "PreferenceCells.h"
#include "chain/BlockSwitches.h"

#include <juce_core/juce_core.h>

namespace kestruneamp
{
namespace
{
std::int32_t platformMilliseconds() noexcept
{
    return static_cast<std::int32_t> (juce::Time::getMillisecondCounter());
}
} // namespace

void AmpProcessor::runTunerAnalysis()
{
    if (tunerCells.display == nullptr)
        tunerCells = { prefs::tunerDisplay (*product), prefs::tunerTuning (*product), prefs::tunerReferenceHz (*product),
                       prefs::tunerFloorDb (*product) };

    TunerContext context;
    context.sampleRate = tunerRate.load();
    context.editorOpen = getActiveEditor() != nullptr;
    context.tunerOn = BlockSwitches::read (raw.rawBlockPresent[BlockRow::tuner], raw.rawBlockOn[BlockRow::tuner]).presentAndOn();
    context.display = *tunerCells.display;
    context.tuningRow = *tunerCells.tuning;
    context.referenceHz = *tunerCells.referenceHz;
    context.floorDb = *tunerCells.floorDb;
    context.lowBoundHz = product->tunerLowHz;
    context.clock = platformMilliseconds;
    tunerDriver.tick (context, chain.published().tunerRing);
}

void AmpProcessor::prepareHumAnalysis()
{
    hum.prepare (cells.humWidthPlaying->load(), cells.humWidthQuiet->load(), cells.humUpTo->load());
}
} // namespace kestruneamp
