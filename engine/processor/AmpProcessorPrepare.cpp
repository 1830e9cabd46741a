// Preparation and the message-thread steps that keep the chain's latency right: the bypass wires
// with the latency the host is told.
#include "AmpProcessor.h"
#include "MessageThreadCall.h"

#include <cstdio>

namespace kestruneamp
{
void AmpProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    chain.prepare (sampleRate, samplesPerBlock);
    tunerRate.store (sampleRate);
    // The preparation forgot the cabinet's response: the selection sync stages it again at the
    // new rate.
    cabinet.requestReload();

    // The selection sync and the bypass wires belong to the message thread; a host that prepares
    // on a thread of its own gets them posted there, after the cabinet is staged again here.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        syncSelections();
        if (raw.rawAmpBlendWet != nullptr)
            updateAmpBlend();
        chain.snapGuitarBoost();
        checkBypassWires();
        prepareHumAnalysis();
    }
    else
    {
        cabinet.sync (false);
        chain.snapGuitarBoost();
    }

    chain.refreshAmpEq();
    chain.refreshDelayTempo();
    chain.refreshReverbType();

    // An LV2 host prepares once, at the plug-in's instantiation: it learns every value now, before
    // the preparation returns.
    resumeHostNotifications();
    reports.reportAll();
    // The cabinet staged again and the posted steps come with the timer at 30 Hz.
    pace.wake();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        flushValueReports();
    }
    else
    {
        // The message thread's part; in an LV2 wrapper the host's thread waits for it, so that the
        // values are reported before the host runs the instance's first block.
        auto messageThreadPart = [weak = juce::WeakReference<AmpProcessor> (this)] {
            if (auto* processor = weak.get())
            {
                processor->syncSelections();
                if (processor->raw.rawAmpBlendWet != nullptr)
                    processor->updateAmpBlend();
                processor->checkBypassWires();
                processor->prepareHumAnalysis();
                processor->flushValueReports();
            }
        };
        if (wrapperType == wrapperType_LV2)
            callOnMessageThreadAndWait (std::move (messageThreadPart), messageThreadWaitMs);
        else
            juce::MessageManager::callAsync (std::move (messageThreadPart));
    }
}

void AmpProcessor::checkBypassWires()
{
    const int latency = captured.liveLatencySamples();
    const bool drivePresent = raw.rawDriveGain != nullptr && product->chainKind != 1 && product->guitarDrive
                              && BlockSwitches::isOn (raw.rawBlockPresent[BlockRow::drive]);
    const int driveLatency = drivePresent ? 63 : 0;

    if (chain.fitAmpBypassWire (std::clamp (latency, 0, BypassWire::maxCapacity)))
    {
        const auto line = BypassWire::shortfallLine (chain.preparation().rate, captured.liveLatencySamples(), chain.ampBypassWireCapacity());
        std::fputs (line.c_str(), stderr);
        std::fputs ("\n", stderr);
        std::fflush (stderr);
    }

    const int total = driveLatency + chain.limiterLatency() + latency;
    if (total != getLatencySamples())
    {
        chain.setReportedLatency (total);
        setLatencySamples (total);
    }
}
} // namespace kestruneamp
