#include "Lv2Instance.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <dlfcn.h>

namespace kestrune::bench
{
Lv2Instance::Lv2Instance (const std::string& bundle, const std::string& pluginUri, double rate, int blockLength)
    : uri (pluginUri), block (blockLength), maxBlock (blockLength)
{
    for (auto& channel : inputs)
        channel.assign (static_cast<std::size_t> (block), 0.0f);
    for (auto& channel : outputs)
        channel.assign (static_cast<std::size_t> (block), 0.0f);

    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), map (LV2_ATOM__Int), &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    optionsFeature.data = options.data();
    features = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    lv2_atom_forge_init (&forge, &mapFeatureData);

    world = lilv_world_new();
    auto* bundleNode = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, bundleNode);
    lilv_node_free (bundleNode);

    auto* uriNode = lilv_new_uri (world, uri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
        return;

    if (auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr))
    {
        binary = path;
        lilv_free (path);
    }

    instance = lilv_plugin_instantiate (plugin, rate, features.data());
    if (instance == nullptr)
        return;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        connect (i, lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i))));
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    closeEditor();
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    if (library != nullptr)
        ::dlclose (library);
    if (world != nullptr)
        lilv_world_free (world);
}

LV2_URID Lv2Instance::map (const char* text)
{
    const std::scoped_lock lock (mapMutex);
    return ids.try_emplace (text, static_cast<LV2_URID> (ids.size() + 1)).first->second;
}

void Lv2Instance::connect (std::uint32_t index, const std::string& symbol)
{
    void* data = nullptr;
    if (symbol.rfind ("audio_in_", 0) == 0)
        data = inputs[symbol.back() == '1' ? 0 : 1].data();
    else if (symbol.rfind ("audio_out_", 0) == 0)
        data = outputs[symbol.back() == '1' ? 0 : 1].data();
    else if (symbol == "in")
        data = atomIn.data();
    else if (symbol == "out")
        data = atomOut.data();
    else if (symbol == "latency")
        data = &latency;
    else if (symbol == "freeWheeling")
        data = &freeWheeling;
    else if (symbol == "enabled")
        data = &enabled;
    lilv_instance_connect_port (instance, index, data);
}

void Lv2Instance::set (const std::string& parameterId, float value)
{
    const auto property = map ((uri + ":" + parameterId).c_str());
    const std::scoped_lock lock (pendingMutex);
    pending.emplace_back (property, value);
}

void Lv2Instance::writeInputEvents()
{
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (atomIn.data()), atomIn.size() * sizeof (std::uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    {
        const std::scoped_lock lock (pendingMutex);
        for (const auto& [property, value] : pending)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        pending.clear();
    }
    lv2_atom_forge_pop (&forge, &sequence);
}

void Lv2Instance::run()
{
    writeInputEvents();
    auto* output = reinterpret_cast<LV2_Atom*> (atomOut.data());
    output->size = static_cast<std::uint32_t> (atomOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
    output->type = map (LV2_ATOM__Chunk);
    lilv_instance_run (instance, static_cast<std::uint32_t> (block));
}

bool Lv2Instance::openEditor()
{
    if (instance == nullptr || binary.empty())
        return false;
    library = ::dlopen (binary.c_str(), RTLD_NOW);
    auto* descriptorOf = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (::dlsym (library, "lv2ui_descriptor")) : nullptr;
    uiDescriptor = descriptorOf != nullptr ? descriptorOf (0) : nullptr;
    if (uiDescriptor == nullptr)
        return false;

    auto* x = XOpenDisplay (nullptr);
    if (x == nullptr)
        return false;
    display = x;
    window = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 1230, 712, 0, 0, 0);
    XMapWindow (x, window);
    XFlush (x);

    const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
    const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window) };
    const LV2_Feature* uiFeatures[] { &mapFeature, &access, &parent, nullptr };
    LV2UI_Widget widget = nullptr;
    const auto bundle = binary.substr (0, binary.find_last_of ('/') + 1);
    ui = uiDescriptor->instantiate (
        uiDescriptor, uri.c_str(), bundle.c_str(), [] (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {},
        nullptr, &widget, uiFeatures);
    if (ui == nullptr)
        return false;

    if (uiDescriptor->extension_data != nullptr)
        if (const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface)))
            uiIdle = idleInterface->idle;
    return true;
}

void Lv2Instance::idle()
{
    if (ui != nullptr && uiIdle != nullptr)
        uiIdle (ui);
    if (display != nullptr)
    {
        auto* x = static_cast<Display*> (display);
        while (XPending (x) > 0)
        {
            XEvent event;
            XNextEvent (x, &event);
        }
    }
}

void Lv2Instance::closeEditor()
{
    if (ui != nullptr)
        uiDescriptor->cleanup (ui);
    ui = nullptr;
    uiIdle = nullptr;
    if (display != nullptr)
    {
        auto* x = static_cast<Display*> (display);
        XDestroyWindow (x, window);
        XCloseDisplay (x);
    }
    display = nullptr;
}
} // namespace kestrune::bench
