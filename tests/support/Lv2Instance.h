#pragma once

// Built LV2 plug-ins in a small lilv host, run as Linux hosts (Ardour, jalv, Carla) run them:
// blocks on the caller's (audio) thread while the plug-in's own message thread does its work,
// properties set with patch:Set events and the plug-in's patch:Set reports read from its atom
// output, the host's enable port, the state saved and restored through the state interface (and
// the values a saved state holds), and the plug-in's own editor in an X window of the host's, kept
// running by the host's idle calls as jalv and Ardour call them. No framework code: each plug-in
// brings its own. Used by the plug-in tests and the idle-load benchmark.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing
{
// An edition's bundle in a build's plug-in folder (the folder holding LV2/), and its URI.
std::string lv2Bundle (const std::string& pluginFolder, const std::string& edition);
std::string lv2Uri (const std::string& edition);

// The host's URI map, which the plug-in asks from its own threads too.
class UridMap
{
public:
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID id);

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID id) { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // stable addresses for unmap
};

// A lilv world over some bundles.
class Lv2World
{
public:
    explicit Lv2World (const std::vector<std::string>& bundles);
    ~Lv2World();

    // What becomes of a plug-in's binary when its last instance goes: it stays loaded, as most
    // hosts keep them, or it is unloaded, as a host unloads a plug-in that no session uses.
    enum class Binary
    {
        keptLoaded,
        unloadedWithItsInstances
    };
    // The plug-in of the URI, its description read; null when none.
    const LilvPlugin* plugin (const std::string& uri, Binary binary = Binary::keptLoaded) const;
    // The plug-in's writable properties (its parameters) with their defaults.
    std::map<std::string, float> properties (const LilvPlugin* plugin) const;
    bool isA (const LilvPlugin* plugin, const char* type) const;

    LilvWorld* const world;
};

// The plug-in's state as the host keeps it: each key's value as the plug-in stored it.
struct Lv2Stored
{
    std::uint32_t type = 0, flags = 0;
    std::vector<char> bytes;

    bool operator== (const Lv2Stored&) const = default;
};
using Lv2State = std::map<std::uint32_t, Lv2Stored>;

class Lv2Instance
{
public:
    // The plug-in instantiated at the rate for blocks of the given length and activated; isValid
    // tells whether that worked.
    Lv2Instance (const LilvPlugin* plugin, UridMap& urids, double rate = 48000.0, int block = 256);
    ~Lv2Instance();

    bool isValid() const { return instance != nullptr; }

    // The URI of one of the plug-in's properties: its parameter's id after the plug-in's URI.
    std::string property (const std::string& parameterId) const { return uri + ":" + parameterId; }
    // A patch:Set of a property, sent with the next block. Any thread.
    void set (const std::string& property, float value);
    // The host's enable port.
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }

    // One block of the input on both channels, silence without one; the first output channel
    // comes back, and the plug-in's patch:Set reports go into reports (the last value of each
    // property) and count. The audio thread.
    const std::vector<float>& run (const float* input = nullptr);
    // Runs silent blocks, with a pause for the plug-in's message thread after each, until the
    // condition holds or five seconds pass.
    bool runUntil (const std::function<bool()>& condition);
    void runBlocks (int count);

    std::map<LV2_URID, float> reports;
    int reportCount = 0;
    float latency = 0.0f; // the plug-in's latency output port

    Lv2State save();
    void restore (const Lv2State& state);
    // The value a state holds for one of the plug-in's properties, read from the processor's
    // blob, which the framework's wrapper keeps in the state as its base-64 text: the "value" of
    // the property's parameter in the blob, or else the root's attribute of that name (where the
    // processor keeps its bypass while it is on); NaN when the state holds neither.
    float storedValue (const Lv2State& state, const std::string& property);
    // Sets a property and returns the plug-in's state once it holds the value; empty when it
    // never does. A state that changed for another reason (the plug-in's own start-up settling)
    // may still hold the old value, so the value itself is waited for.
    Lv2State stateWith (const std::string& property, float value);

    // Opens the plug-in's editor in a window of the host's on the display the environment names;
    // false when there is no display or the plug-in gives no editor. Then idle keeps the editor
    // running, closeEditor closes it. The thread that opened it.
    bool openEditor();
    void idle();
    void closeEditor();

private:
    void connect (std::uint32_t index, const std::string& symbol);
    void writeInputEvents();
    void readReports();

    UridMap& urids;
    std::string uri;
    std::string binary;
    const int block;
    LilvInstance* instance = nullptr;

    std::int32_t maxBlock;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge {};
    std::mutex pendingMutex;
    std::vector<std::pair<LV2_URID, float>> pending;
    std::vector<float> inputs[2], outputs[2];
    std::vector<std::uint64_t> atomIn = std::vector<std::uint64_t> (8192), atomOut = std::vector<std::uint64_t> (8192);
    float freeWheeling = 0.0f, enabled = 1.0f;

    // The editor: the display, the host's window, the plug-in's UI and its idle call.
    void* display = nullptr;
    unsigned long window = 0;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    int (*uiIdle) (LV2UI_Handle) = nullptr;
    void* library = nullptr;
};

// Frees the instance (its editor closed first) on a thread of its own. A free that has not
// returned 20 s later hangs inside the plug-in (its framework's shutdown still joining a thread of
// its own): the program then ends there, saying so, rather than at the suite's time-out.
void freeOrGiveUp (std::unique_ptr<Lv2Instance> instance);
} // namespace kestrune::testing
