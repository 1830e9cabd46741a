// The application side of the live shot's process tests: edition A's processor, made for the
// wrapper type that the first argument names ("standalone" or "lv2"), with its editor open, the
// further arguments set as environment variables (NAME=VALUE), and the framework's message loop
// run until something stops it. The shot stops it in a standalone application. A plug-in's shot
// leaves it running: the child then notes that the loop ran on after "done.txt"
// ("loop-ran-on.txt" beside the shot's folder) and ends itself. A run that hangs ends after a
// minute with exit code 3. The hooks' and the shot's delays are waited a tenth of, so a run takes
// a second and not twelve; each delay asked for is noted, one a line, in the file that
// KESTRUNE_TEST_DELAYS names. With KESTRUNE_LIVE_CHILD_STATE naming a file, the child keeps its
// processor's state there as a standalone application keeps it in its settings: read at the start
// when the file exists, written when the editor has closed.
#include "EditorFixture.h"
#include "faceplate/WebFaceplateHooks.h"
#include "faceplate/webexport/WebFaceplate.h"

#include <cstdlib>
#include <memory>

namespace
{
class Watchdog : public juce::Timer
{
public:
    Watchdog (bool plugIn, juce::File shotFolder) : leavesLoop (plugIn), folder (std::move (shotFolder))
    {
        startTimer (100);
    }

    void timerCallback() override
    {
        if (++ticks > 600)
        {
            hung = true;
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        if (! leavesLoop || ! folder.getChildFile ("done.txt").existsAsFile())
            return;
        if (++ticksAfterDone == 10)
        {
            folder.getSiblingFile ("loop-ran-on.txt").replaceWithText ("ran on");
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    bool hung = false;

private:
    const bool leavesLoop;
    const juce::File folder;
    int ticks = 0;
    int ticksAfterDone = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;
    for (int i = 2; i < argc; ++i)
        ::putenv (argv[i]);
    const bool plugIn = juce::String (argv[1]) != "standalone";

    juce::ScopedJuceInitialiser_GUI framework;
    kestruneamp::WebFaceplate::installRunner();
    const juce::File delays (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_TEST_DELAYS", {}));
    kestruneamp::WebFaceplateHooks::replaceDelay ([delays] (int milliseconds, std::function<void()> call) {
        delays.appendText (juce::String (milliseconds) + "\n", false, false, "\n");
        juce::Timer::callAfterDelay (milliseconds / 10, std::move (call));
    });
    juce::AudioProcessor::setTypeOfNextNewPlugin (plugIn ? juce::AudioProcessor::wrapperType_LV2
                                                         : juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<kestruneamp::AmpProcessor> (kestrune::testing::editionWithEditor());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    const auto stateFile = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_LIVE_CHILD_STATE", {});
    if (juce::MemoryBlock state; stateFile.isNotEmpty() && juce::File (stateFile).loadFileAsData (state))
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    bool hung = false;
    {
        const auto editor = std::make_unique<kestruneamp::AmpEditor> (*processor);
        Watchdog watchdog (plugIn, juce::File (juce::SystemStats::getEnvironmentVariable ("KESTRUNEAMP_LIVE_SHOT", {})));
        juce::MessageManager::getInstance()->runDispatchLoop();
        hung = watchdog.hung;
    }
    if (stateFile.isNotEmpty())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        juce::File (stateFile).replaceWithData (state.getData(), state.getSize());
    }
    processor.reset();
    return hung ? 3 : 0;
}
