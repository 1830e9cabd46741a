// The poster run that finishes the console's web export: a lead poster of the face as it stands,
// then one poster per pose of the edition, each in a live, a still and a hole variant of three
// sizes; then "places.json" and "done.txt". A chain of delayed calls that the console owns and of
// frame callbacks that hold it weakly, on the message thread: a closed editor ends the run where it
// stands.
#include "Console.h"

#include "channels/Engine.h"
#include "kit/JsonDocument.h"
#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"

namespace kestruneamp::face
{
namespace
{
constexpr int poseDelayMs = 2500;
constexpr int frameTimeOutMs = 10000;

constexpr const char* stillWindow = "still: the still the app ships, as its STILL mode shows it";

// The photograph of the face laid over a scene picture stretched onto the scene window (both at
// twice the face scale); a null scene leaves the window transparent.
juce::Image composed (const juce::Image& photograph, const juce::Image& scene, juce::Rectangle<float> window)
{
    juce::Image picture (juce::Image::ARGB, photograph.getWidth(), photograph.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    if (scene.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto placed = juce::AffineTransform::scale (2.0f * window.getWidth() / static_cast<float> (scene.getWidth()),
                                                          2.0f * window.getHeight() / static_cast<float> (scene.getHeight()))
                                .translated (2.0f * window.getX(), 2.0f * window.getY());
        g.drawImageTransformed (scene, placed);
    }
    g.drawImageAt (photograph, 0, 0);
    return picture;
}
} // namespace

struct Console::PosterJob
{
    juce::WeakReference<Console> console;
    juce::File folder;
    int pose = 0;
    juce::String name;
    std::function<void()> continuation;
};

juce::var posterEntry (const juce::String& name, bool live)
{
    const auto still = stillFilesJson (name + "-still", "poster");
    const auto shown = live ? stillFilesJson (name, "poster") : still;
    auto* entry = new juce::DynamicObject();
    for (const auto* key : { "poster", "poster1x", "posterHalf" })
        entry->setProperty (key, shown[key]);
    entry->setProperty ("still", still);
    entry->setProperty ("hole", stillFilesJson (name + "-hole", "poster"));
    return entry;
}

//==============================================================================
void Console::armPosterDelay (int milliseconds, std::function<void (Console&)> step)
{
    later.after (juce::roundToInt (milliseconds * posterDelayScale), [this, step = std::move (step)] { step (*this); });
}

void Console::pose (const std::function<void()>& change)
{
    endTap();
    auto& workspace = processor.workspace();
    workspace.beginChange();
    if (change)
        change();
    refreshChannel();
    workspace.endPassingChange();
    refreshHistory();
}

void Console::poseChannel (int channel)
{
    pose ([this, channel] { engine.selectChannel (channel); });
}

void Console::poseNext (const juce::File& folder, int pose)
{
    // Without a pose hook there is nothing to pose.
    const int poses = posePoster ? posterCount : 0;
    if (pose < poses)
    {
        posePoster (pose);
        armPosterDelay (poseDelayMs, [folder, pose] (Console& console) {
            console.shootPoster (folder, pose, "poster-" + juce::String (pose),
                                 [weak = juce::WeakReference<Console> (&console), folder, pose] {
                                     if (auto* next = weak.get())
                                         next->poseNext (folder, pose + 1);
                                 });
        });
        return;
    }

    // The face goes back to the lead pose, so the run leaves the sound it found.
    if (poses > 0)
        posePoster (leadPosterIndex);

    if (auto* document = exportRoot.getDynamicObject())
    {
        const auto live = static_cast<int> (std::count_if (posterLive.begin(), posterLive.end(), [] (const auto& p) { return p.second; }));
        const auto liveOf = [this] (const juce::String& name) -> std::optional<bool> {
            for (const auto& [shot, wasLive] : posterLive)
                if (shot == name)
                    return wasLive;
            return std::nullopt;
        };
        if (const auto lead = liveOf ("poster"))
        {
            const auto entry = posterEntry ("poster", *lead);
            for (const auto* key : { "poster", "poster1x", "posterHalf" })
                document->setProperty (key, entry[key]);
            document->setProperty ("posterStill", entry["still"]);
            document->setProperty ("posterHole", entry["hole"]);
            const auto stillWords = juce::String (stillWindow).fromFirstOccurrenceOf (": ", false, false);
            document->setProperty ("posterWindow", live == 0 ? juce::String (stillWindow)
                                                   : live == static_cast<int> (posterLive.size())
                                                       ? "live: " + liveWords
                                                       : "live: " + liveWords + "; where a place's frame could not be had, the still ("
                                                             + stillWords + ")");
        }
        juce::Array<juce::var> posters;
        for (int i = 0; i < poses; ++i)
        {
            const auto name = "poster-" + juce::String (i);
            posters.add (posterEntry (name, liveOf (name).value_or (false)));
        }
        document->setProperty ("posters", posters);
        writeJsonDocument (folder.getChildFile ("places.json"), exportRoot);
    }
    exportRoot = juce::var();
    folder.getChildFile ("done.txt").replaceWithText ("done");
}

void Console::shootPoster (const juce::File& folder, int pose, const juce::String& name, std::function<void()> continuation)
{
    auto job = std::make_shared<PosterJob> (PosterJob { this, folder, pose, name, std::move (continuation) });
    if (! frameFor)
    {
        writePosters (*job, {});
        return;
    }

    // The first of the frame and the time-out writes the poster; whatever comes later is ignored.
    auto answered = std::make_shared<bool> (false);
    frameFor (pose, [job, answered] (const juce::Image& frame) {
        if (*answered)
            return;
        *answered = true;
        if (auto* console = job->console.get())
            console->writePosters (*job, frame);
    });
    armPosterDelay (frameTimeOutMs, [job, answered] (Console& console) {
        if (*answered)
            return;
        *answered = true;
        console.writePosters (*job, {});
    });
}

void Console::writePosters (const PosterJob& job, const juce::Image& frame)
{
    const auto still = stillFor ? stillFor (job.pose) : juce::Image();

    std::vector<std::pair<juce::Component*, bool>> hidden;
    for (auto& component : hiddenForPosters)
        if (component != nullptr)
        {
            hidden.emplace_back (component.getComponent(), component->isVisible());
            component->setVisible (false);
        }
    const auto photograph = face.createComponentSnapshot (face.getLocalBounds(), true, 2.0f);
    for (const auto& [component, visible] : hidden)
        component->setVisible (visible);

    if (frame.isValid())
        saveStillSizes (job.folder, job.name, composed (photograph, frame, sceneWindow), "poster", 70.0f);
    saveStillSizes (job.folder, job.name + "-still", composed (photograph, still, sceneWindow), "poster", 70.0f);
    saveStillSizes (job.folder, job.name + "-hole", composed (photograph, {}, sceneWindow), "poster", 70.0f);

    const auto known = std::find_if (posterLive.begin(), posterLive.end(), [&job] (const auto& p) { return p.first == job.name; });
    if (known != posterLive.end())
        known->second = frame.isValid();
    else
        posterLive.emplace_back (job.name, frame.isValid());

    if (job.continuation)
        job.continuation();
}
} // namespace kestruneamp::face
