#include "Lv2Instance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace kestrune::testing
{
LV2_URID UridMap::map (const char* uri)
{
    const std::scoped_lock lock (mutex);
    return ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1)).first->second;
}

Lv2World::Lv2World (const std::string& bundle) : world (lilv_world_new())
{
    auto* bundleNode = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, bundleNode);
    lilv_node_free (bundleNode);
}

Lv2World::~Lv2World()
{
    lilv_world_free (world);
}

const LilvPlugin* Lv2World::plugin (const std::string& uri) const
{
    auto* uriNode = lilv_new_uri (world, uri.c_str());
    const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (found != nullptr)
    {
        // Kept loaded after the last instance goes, as most hosts keep plug-in binaries.
        if (auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (found)), nullptr))
        {
            ::dlopen (path, RTLD_NOW | RTLD_NODELETE);
            lilv_free (path);
        }
    }
    return found;
}

Lv2Instance::Lv2Instance (const LilvPlugin* plugin, UridMap& uridMap, double rate, int blockLength)
    : urids (uridMap), block (blockLength), maxBlock (blockLength)
{
    for (auto& channel : inputs)
        channel.assign (static_cast<std::size_t> (block), 0.0f);
    for (auto& channel : outputs)
        channel.assign (static_cast<std::size_t> (block), 0.0f);

    options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    optionsFeature.data = options.data();
    features = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    lv2_atom_forge_init (&forge, &urids.feature);

    if (plugin == nullptr)
        return;
    uri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));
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
    const auto property = urids.map ((uri + ":" + parameterId).c_str());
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
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        pending.clear();
    }
    lv2_atom_forge_pop (&forge, &sequence);
}

void Lv2Instance::countReports()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return;
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type == urids.map (LV2_ATOM__Object)
            && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == urids.map (LV2_PATCH__Set))
            ++reportCount;
    }
}

void Lv2Instance::run()
{
    writeInputEvents();
    auto* output = reinterpret_cast<LV2_Atom*> (atomOut.data());
    output->size = static_cast<std::uint32_t> (atomOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
    output->type = urids.map (LV2_ATOM__Chunk);
    lilv_instance_run (instance, static_cast<std::uint32_t> (block));
    countReports();
}

Lv2Instance::State Lv2Instance::save()
{
    State state;
    const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    interface->save (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size, std::uint32_t type, std::uint32_t) {
            const auto* bytes = static_cast<const char*> (value);
            (*static_cast<State*> (handle))[key] = { type, { bytes, bytes + size } };
            return LV2_STATE_SUCCESS;
        },
        &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return state;
}

void Lv2Instance::restore (const State& state)
{
    const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    interface->restore (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type, std::uint32_t* flags) -> const void* {
            const auto& stored = *static_cast<const State*> (handle);
            const auto found = stored.find (key);
            if (found == stored.end())
                return nullptr;
            *size = found->second.second.size();
            *type = found->second.first;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.second.data();
        },
        const_cast<State*> (&state), 0, features.data());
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
        uiDescriptor, uri.c_str(), bundle.c_str(),
        [] (LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}, nullptr, &widget,
        uiFeatures);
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
} // namespace kestrune::testing
