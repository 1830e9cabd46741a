#pragma once

// One instance of a built LV2 plug-in in a small lilv host, as Linux hosts run it: its blocks on
// the caller's (audio) thread, its properties set with patch:Set events and its reports counted,
// its state saved and restored through its state interface, and its own editor in an X window of
// the host's, kept running by the host's idle calls as jalv and Ardour call them. No framework
// code: the plug-in brings its own. Used by the plug-in tests and the idle-load benchmark.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing
{
// The host's URI map, which the plug-in asks from its own threads too.
class UridMap
{
public:
    LV2_URID map (const char* uri);

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
};

// The plug-ins of one bundle folder in a lilv world; each binary stays loaded after its instances
// go, as most hosts keep them.
class Lv2World
{
public:
    explicit Lv2World (const std::string& bundle);
    ~Lv2World();

    // The plug-in of the URI, or null.
    const LilvPlugin* plugin (const std::string& uri) const;

private:
    LilvWorld* const world;
};

class Lv2Instance
{
public:
    // The plug-in instantiated at the rate for blocks of the given length and activated; isValid
    // tells whether that worked.
    Lv2Instance (const LilvPlugin* plugin, UridMap& urids, double rate, int block);
    ~Lv2Instance();

    bool isValid() const { return instance != nullptr; }

    // A patch:Set of one of the plug-in's properties ("<uri>:<parameter id>"), sent with the next
    // block. Any thread.
    void set (const std::string& parameterId, float value);

    // One silent block; the patch:Set reports on its output are counted. The audio thread.
    void run();
    int reports() const { return reportCount.load(); }

    // The plug-in's state as the host keeps it, and its restore.
    using State = std::map<std::uint32_t, std::pair<std::uint32_t, std::vector<char>>>; // key: type, bytes
    State save();
    void restore (const State& state);

    // Opens the plug-in's editor in a window of the host's on the display the environment names;
    // false when there is no display or the plug-in gives no editor. Then idle keeps the editor
    // running, closeEditor closes it. The thread that opened it.
    bool openEditor();
    void idle();
    void closeEditor();

private:
    void connect (std::uint32_t index, const std::string& symbol);
    void writeInputEvents();
    void countReports();

    UridMap& urids;
    std::string uri;
    std::string binary;
    int block;
    LilvInstance* instance = nullptr;

    std::int32_t maxBlock;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge {};
    std::mutex pendingMutex;
    std::vector<std::pair<LV2_URID, float>> pending;
    std::atomic<int> reportCount { 0 };
    std::vector<float> inputs[2], outputs[2];
    std::vector<std::uint64_t> atomIn = std::vector<std::uint64_t> (8192), atomOut = std::vector<std::uint64_t> (8192);
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    // The editor: the display, the host's window, the plug-in's UI and its idle call.
    void* display = nullptr;
    unsigned long window = 0;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    int (*uiIdle) (LV2UI_Handle) = nullptr;
    void* library = nullptr;
};
} // namespace kestrune::testing
