#pragma once

// One instance of a built LV2 plug-in in a small lilv host, as Linux hosts run it: its blocks on
// the caller's (audio) thread, its properties set with patch:Set events, and its own editor in an
// X window of the host's, kept alive by the host's idle calls as jalv and Ardour call them.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::bench
{
class Lv2Instance
{
public:
    // The plug-in of the URI from the bundle folder, instantiated at the rate for blocks of the
    // given length; isValid tells whether that worked.
    Lv2Instance (const std::string& bundle, const std::string& uri, double rate, int block);
    ~Lv2Instance();

    bool isValid() const { return instance != nullptr; }

    // A patch:Set of one of the plug-in's properties ("<uri>:<parameter id>"), sent with the next
    // block. Any thread.
    void set (const std::string& parameterId, float value);

    // One silent block. The audio thread.
    void run();

    // Opens the plug-in's editor in a window of its own on the display the environment names;
    // false when there is no display or the plug-in gives no editor. Then idle keeps the editor
    // running, closeEditor closes it. The thread that opened it.
    bool openEditor();
    void idle();
    void closeEditor();

private:
    LV2_URID map (const char* text);
    void connect (std::uint32_t index, const std::string& symbol);
    void writeInputEvents();

    std::string uri;
    int block;
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::string binary;

    std::mutex mapMutex;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle self, const char* text) { return static_cast<Lv2Instance*> (self)->map (text); } };
    std::int32_t maxBlock;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge {};
    std::mutex pendingMutex;
    std::vector<std::pair<LV2_URID, float>> pending;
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
} // namespace kestrune::bench
