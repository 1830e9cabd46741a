// The windscreen on the message thread: construction, inputs, modes, the pulse, painting and
// steering.
#include "windscreen/Windscreen.h"

#include "windscreen/SceneClock.h"

#include <algorithm>

namespace kestruneamp::tallowby
{
Windscreen::Windscreen (std::unique_ptr<Drive> driveToOwn, Clock clockToUse, SoftwareView::SeedSource softwareSeed)
    : scene (std::move (driveToOwn)),
      software (clockToUse ? clockToUse : Clock (monotonicSeconds), std::move (softwareSeed)),
      clock (clockToUse ? std::move (clockToUse) : Clock (monotonicSeconds)),
      pulseAttachment (this, [this] { pulse(); })
{
    jassert (scene != nullptr);
    ownContext.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 16, 0));
    ownContext.setMultisamplingEnabled (false);
    ownContext.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    ownContext.setRenderer (this);
    ownContext.setComponentPaintingEnabled (false);
    ownContext.setContinuousRepainting (false);

    setOpaque (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    scratch.reserve (frameRing.size());
    lastPaced = lastFpsTick = clock();
}

Windscreen::~Windscreen()
{
    // Stops the own context's render thread, which releases the scene's GL objects, before any
    // member goes (a host detaches its context, which lets the world's thread go, before).
    if (attached && hostContext == nullptr)
        ownContext.detach();
    attached = false;
    cutWorldThread();
}

void Windscreen::setHostContext (juce::OpenGLContext* context)
{
    if (attached)
    {
        if (hostContext == nullptr)
            ownContext.detach();
        attached = false;
        ready = false;
    }
    hostContext = context;
    setOpaque (false);
}

void Windscreen::setStillSource (std::function<juce::Image()> source)
{
    stillSource = std::move (source);
    if (stillFromSource)
    {
        stillImage = {};
        stillFromSource = false;
    }
    if (currentMode == 2)
        showStill();
}

juce::OpenGLContext& Windscreen::drawingContext() noexcept
{
    auto* host = hostContext.load();
    return host != nullptr ? *host : ownContext;
}

void Windscreen::startGlPath()
{
    if (attached)
        return;
    ready = false;
    if (hostContext == nullptr)
        ownContext.attachTo (*this);
    attached = true;
}

void Windscreen::stopGlPath()
{
    if (! attached)
        return;
    if (hostContext == nullptr)
        ownContext.detach();
    attached = false;
    ready = false;
}

void Windscreen::triggerGlRepaint()
{
    if (hostContext == nullptr)
        ownContext.triggerRepaint();
    else
        requestWorldFrame();
}

void Windscreen::requestWorldFrame()
{
    auto* host = hostContext.load();
    if (host == nullptr || ! ((attached && ! failed) || softwareGlass))
        return;
    worldWanted = true;
    if (! softwareGlass && worldThread.drawing())
    {
        worldThread.wake();
        // The world draws once the host showed the glass twice at its size: until then each of
        // its frames asks the host for one (a host that paints nothing else would show none).
        if (worldSize.load() == 0 && host->isAttached())
            host->triggerRepaint();
    }
    else if (host->isAttached())
        queueWorldFrame (*host);
}

void Windscreen::queueWorldFrame (juce::OpenGLContext& host)
{
    if (worldQueued.exchange (true))
        return;
    // The mark clears the flag when the framework lets the job go, after running it or without.
    const std::shared_ptr<std::atomic<bool>> queued (&worldQueued, [] (std::atomic<bool>* flag) { flag->store (false); });
    host.executeOnGLThread ([this, queued] (juce::OpenGLContext&) { worldFrame(); }, false);
}

void Windscreen::chooseMode (int newMode)
{
    currentMode = (newMode >= 0 && newMode <= 2) ? newMode : 0;
    message.clear();
    scale = maxScale;
    pacedFps = targetFps;
    frameMillis = -1.0f;
    frames = 0;
    worldBusyMicros = 0;
    worldBusyFrames = 0;
    ringConsumed = ringCounter;
    software.frames = 0;
    software.millis = -1.0f;
    loadJudge.reset();
    lastFpsTick = clock();
    restart();
}

void Windscreen::restart()
{
    onStill = currentMode == 2;
    captureRequested = false;
    captured = false;
    softwareGlass = false;
    if (currentMode == 2)
    {
        showStill();
        return;
    }
    if (stillFromSource)
    {
        stillImage = {};
        stillFromSource = false;
    }
    if (currentMode == 0 && failed)
        currentMode = 1;

    if (currentMode == 0)
    {
        startGlPath();
        repaint();
        triggerGlRepaint();
        return;
    }
    stopGlPath();
    softwareGlass = glassTakesSoftwareFrames();
    drawSoftwareFrame (false);
    repaint();
}

void Windscreen::showStill()
{
    softwareGlass = false;
    if (stillSource && ! stillFromSource)
    {
        auto image = stillSource();
        if (image.isValid())
        {
            stillImage = image;
            stillFromSource = true;
        }
    }
    if (stillFromSource)
    {
        stopGlPath();
        repaint();
        return;
    }
    if (failed)
    {
        stopGlPath();
        drawSoftwareFrame (false);
        stillImage = software.image().createCopy();
        repaint();
        return;
    }
    startGlPath();
    captureRequested = true;
    triggerGlRepaint();
}

WindscreenStatus Windscreen::status() const
{
    WindscreenStatus s;
    s.mode = currentMode;
    s.scale = scale;
    s.framesPerSecond = framesPerSecond;
    s.failed = failed;
    s.message = message;
    if (currentMode == 0)
    {
        s.millis = frameMillis;
        s.width = sceneWidth;
        s.height = sceneHeight;
    }
    else if (currentMode == 1)
    {
        s.millis = software.millis;
        s.width = software.columns();
        s.height = software.rows();
    }
    else
    {
        s.millis = 0.0f;
        s.width = stillImage.isValid() ? stillImage.getWidth() : 0;
        s.height = stillImage.isValid() ? stillImage.getHeight() : 0;
    }
    return s;
}

bool Windscreen::sceneShowing() const
{
    return isVisible() && currentMode == 0 && attached && ! failed && ready;
}

juce::Point<int> Windscreen::pixelsOnScreen() const
{
    // Its area on the desktop, through every parent's transform (the face's scale, an editor's
    // scale factor), times the display's scale.
    const auto area = localAreaToGlobal (getLocalBounds().toFloat());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area.toNearestInt());
    const double displayScale = display != nullptr ? display->scale : 1.0;
    return { juce::roundToInt (area.getWidth() * displayScale), juce::roundToInt (area.getHeight() * displayScale) };
}

void Windscreen::drawSoftwareFrame (bool advance)
{
    // The landscape is made at the glass's pixels on the screen (times the render scale), not at
    // the face's units: a low-resolution picture that the glass stretches.
    // Its columns follow from its rows (a picture of a fixed shape): a glass narrower than that
    // shape gives it fewer rows, so that it never has more columns than the glass shows either.
    const auto pixels = pixelsOnScreen();
    SoftwareInputs inputs;
    inputs.width = pixels.x;
    inputs.height = std::min (pixels.y, SoftwareView::rowsForColumns (pixels.x));
    inputs.renderScale = scale;
    inputs.gear = gear;
    inputs.parked = parked;
    inputs.steer = steerMouse + steerKeys;
    inputs.look = scene->softwareLook();
    software.draw (advance, inputs);
    if (softwareGlass)
        handOverSoftwareFrame();
}

bool Windscreen::glassTakesSoftwareFrames() const
{
    // Without a host's context, with one not attached now, or with one whose GL could not take
    // them, the component paints them.
    const auto* host = hostContext.load();
    return host != nullptr && host->isAttached() && ! glassCopyFailed;
}

void Windscreen::handOverSoftwareFrame()
{
    const int w = software.columns(), h = software.rows();
    const auto& indices = software.frameBytes();
    if (w < 1 || h < 1 || indices.size() < static_cast<std::size_t> (w) * static_cast<std::size_t> (h))
        return;
    // Filled outside the lock, which only swaps it in: the message thread never waits for an upload.
    handOver.width = w;
    handOver.height = h;
    handOver.indices.assign (indices.begin(), indices.begin() + static_cast<std::ptrdiff_t> (w) * h);
    handOver.palette = software.palette();
    {
        const std::lock_guard<ReadBackMutex> guard (softwareMutex);
        std::swap (handOver, pendingFrame);
        softwareFresh = true;
    }
    requestWorldFrame();
}

void Windscreen::pulse()
{
    const double now = clock();

    const bool readyNow = currentMode == 0 && attached && ! failed && ready;
    if (readyNow != readyShown)
    {
        readyShown = readyNow;
        if (auto* parent = getParentComponent())
            parent->repaint();
    }

    // The world's thread finished a frame: the host shows it in a frame of its own, while the glass
    // shows the world. A frame the world finishes after the glass left it (the still captured, whose
    // capture woke the world for a turn more) asks for none: the glass at rest draws nothing more.
    if (auto* host = hostContext.load(); host != nullptr && worldFrameFresh.exchange (false))
        if (attached && worldThread.drawing() && host->isAttached())
            host->triggerRepaint();

    const double elapsed = now - lastFpsTick;
    if (elapsed >= 1.0)
    {
        const int n = currentMode == 0 ? frames.exchange (0) : software.frames;
        software.frames = 0;
        framesPerSecond = static_cast<float> (n / elapsed);
        lastFpsTick = now;
        if (failed && currentMode == 0)
        {
            message = "the GPU's shaders did not build";
            currentMode = 1;
            restart();
        }
        else if (n > 0 && autoScale && (currentMode == 0 || currentMode == 1))
        {
            judgeLoad();
        }
    }

    if (currentMode == 2)
    {
        if (captureRequested && hostContext != nullptr)
            requestWorldFrame(); // again when the host's context was not there for the first

        if (captured.exchange (false))
        {
            {
                const std::lock_guard<ReadBackMutex> guard (readBackMutex);
                stillImage = imageFromReadBack (pixels, pixelWidth, pixelHeight);
            }
            stopGlPath();
            repaint();
        }
        return;
    }

    if (now - lastPaced < 1.0 / pacedFps - 0.004)
        return;
    lastPaced = now;
    if (currentMode == 1)
    {
        const bool glassBefore = softwareGlass.exchange (glassTakesSoftwareFrames());
        drawSoftwareFrame (true);
        // The component paints the frame itself, or once more nothing where it painted one.
        if (! softwareGlass || ! glassBefore)
            repaint();
    }
    else if (attached)
    {
        triggerGlRepaint();
    }
}

// This second's sample: the software frame's time in mode 1; in mode 0 on a software renderer the
// mean wall time of the world's frames on its thread, weighed against the world's budget; else the
// median of the GPU times written since the last judgement (at most the newest 256).
void Windscreen::judgeLoad()
{
    const auto busyMicros = worldBusyMicros.exchange (0);
    const int busyFrames = worldBusyFrames.exchange (0);
    if (currentMode == 0 && drawnBySoftware && busyFrames > 0)
    {
        ringConsumed = ringCounter;
        const auto sample = static_cast<float> (static_cast<double> (busyMicros) / 1000.0 / busyFrames);
        if (const auto change = loadJudge.judgeBudget (sample, scale, maxScale, pacedFps, targetFps))
        {
            scale = change->scale;
            pacedFps = change->rate;
            message = change->message;
            frameMillis = -1.0f;
            juce::String identity;
            {
                const std::lock_guard<std::mutex> guard (identityMutex);
                identity = glName;
            }
            logLine ("on a software renderer the world chose " + message, identity);
        }
        return;
    }

    float sample = software.millis;
    if (currentMode == 0)
    {
        const std::uint32_t counter = ringCounter;
        const std::uint32_t count = std::min<std::uint32_t> (counter - ringConsumed, static_cast<std::uint32_t> (frameRing.size()));
        if (count == 0)
            return;
        scratch.clear();
        for (auto i = counter - count; i != counter; ++i)
            scratch.push_back (frameRing[i % frameRing.size()]);
        std::nth_element (scratch.begin(), scratch.begin() + count / 2, scratch.end());
        sample = scratch[count / 2];
        ringConsumed = counter;
    }

    if (const auto change = loadJudge.judge (sample, currentMode == 0, scale, maxScale))
    {
        scale = change->scale;
        message = change->message;
        frameMillis = -1.0f;
        ringConsumed = ringCounter;
        software.millis = -1.0f;
    }
}

void Windscreen::paint (juce::Graphics& g)
{
    if (hostContext != nullptr && (currentMode == 0 || softwareGlass))
        return;
    g.fillAll (juce::Colours::black);
    if (currentMode == 1 && software.image().isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (software.image(), getLocalBounds().toFloat());
    }
    else if (currentMode == 2 && stillImage.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (stillImage, getLocalBounds().toFloat());
    }
}

void Windscreen::resized()
{
    viewWidth = getWidth();
    viewHeight = getHeight();
    if (currentMode == 2)
        showStill();
}

bool Windscreen::hitTest (int x, int y)
{
    if (getWidth() > 0 && getHeight() > 0)
        return scene->hitTest ((static_cast<float> (x) + 0.5f) / static_cast<float> (getWidth()),
                               (static_cast<float> (y) + 0.5f) / static_cast<float> (getHeight()));
    return Component::hitTest (x, y);
}

bool Windscreen::takesPressAt (juce::Point<int> inParent)
{
    const auto at = inParent - getPosition();
    return isVisible() && getLocalBounds().contains (at) && hitTest (at.x, at.y);
}

void Windscreen::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    dragAnchorX = e.position.x;
}

void Windscreen::mouseDrag (const juce::MouseEvent& e)
{
    const float reach = std::max (static_cast<float> (getWidth()) * 0.25f, 40.0f);
    steerMouse = std::clamp ((e.position.x - dragAnchorX) / reach, -1.0f, 1.0f);
}

void Windscreen::mouseUp (const juce::MouseEvent&)
{
    steerMouse = 0.0f;
}

bool Windscreen::keyPressed (const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey;
}

bool Windscreen::keyStateChanged (bool)
{
    return arrowsChanged (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey),
                          juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey));
}

bool Windscreen::arrowsChanged (bool leftDown, bool rightDown)
{
    steerKeys = (rightDown ? 1.0f : 0.0f) - (leftDown ? 1.0f : 0.0f);
    return leftDown || rightDown;
}

void Windscreen::focusLost (FocusChangeType)
{
    steerKeys = 0.0f;
}

int frameRateOf (const juce::var& stored)
{
    if (! (stored.isInt() || stored.isInt64() || stored.isDouble()))
        return 60;
    return static_cast<double> (stored) < 60.0 ? 30 : 60;
}
} // namespace kestruneamp::tallowby
