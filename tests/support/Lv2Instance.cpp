#include "Lv2Instance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string_view>
#include <thread>

namespace kestrune::testing
{
std::string lv2Bundle (const std::string& pluginFolder, const std::string& edition)
{
    std::string path = pluginFolder;
    path.append ("/LV2/").append (edition).append (".lv2/");
    return path;
}

std::string lv2Uri (const std::string& edition)
{
    return "https://vashtrel.com/plugins/" + edition;
}

LV2_URID UridMap::map (const char* uri)
{
    const std::scoped_lock lock (mutex);
    const auto [entry, added] = ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
    if (added)
        uris.emplace_back (uri);
    return entry->second;
}

const char* UridMap::unmap (LV2_URID id)
{
    const std::scoped_lock lock (mutex);
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

Lv2World::Lv2World (const std::vector<std::string>& bundles) : world (lilv_world_new())
{
    for (const auto& bundle : bundles)
    {
        auto* bundleNode = lilv_new_file_uri (world, nullptr, bundle.c_str());
        lilv_world_load_bundle (world, bundleNode);
        lilv_node_free (bundleNode);
    }
}

Lv2World::~Lv2World()
{
    lilv_world_free (world);
}

const LilvPlugin* Lv2World::plugin (const std::string& uri, Binary binary) const
{
    auto* uriNode = lilv_new_uri (world, uri.c_str());
    const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (found == nullptr)
        return nullptr;

    lilv_plugin_get_num_ports (found); // reads the plug-in's description files
    if (binary == Binary::unloadedWithItsInstances)
        return found;
    if (auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (found)), nullptr))
    {
        ::dlopen (path, RTLD_NOW | RTLD_NODELETE);
        lilv_free (path);
    }
    return found;
}

std::map<std::string, float> Lv2World::properties (const LilvPlugin* plugin) const
{
    auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
    auto* defaultValue = lilv_new_uri (world, LV2_CORE__default);
    auto* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    std::map<std::string, float> result;
    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* property = lilv_nodes_get (nodes, i);
        auto* value = lilv_world_get (world, property, defaultValue, nullptr);
        result[lilv_node_as_uri (property)] = value != nullptr ? lilv_node_as_float (value) : NAN;
        lilv_node_free (value);
    }
    lilv_nodes_free (nodes);
    lilv_node_free (defaultValue);
    lilv_node_free (writable);
    return result;
}

bool Lv2World::isA (const LilvPlugin* plugin, const char* type) const
{
    auto* rdfType = lilv_new_uri (world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    auto* typeNode = lilv_new_uri (world, type);
    const bool found = lilv_world_ask (world, lilv_plugin_get_uri (plugin), rdfType, typeNode);
    lilv_node_free (typeNode);
    lilv_node_free (rdfType);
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
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    lv2_atom_forge_init (&forge, &urids.mapFeature);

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

void Lv2Instance::set (const std::string& property, float value)
{
    const auto id = urids.map (property.c_str());
    const std::scoped_lock lock (pendingMutex);
    pending.emplace_back (id, value);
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

void Lv2Instance::readReports()
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
        return;
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != urids.map (LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.map (LV2_PATCH__Set))
            continue;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
        if (property != nullptr && value != nullptr && property->type == urids.map (LV2_ATOM__URID) && value->type == urids.map (LV2_ATOM__Float))
        {
            reports[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            ++reportCount;
        }
    }
}

const std::vector<float>& Lv2Instance::run (const float* input)
{
    for (auto& channel : inputs)
    {
        if (input != nullptr)
            std::copy_n (input, block, channel.begin());
        else
            std::fill (channel.begin(), channel.end(), 0.0f);
    }
    writeInputEvents();
    auto* output = reinterpret_cast<LV2_Atom*> (atomOut.data());
    output->size = static_cast<std::uint32_t> (atomOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom));
    output->type = urids.map (LV2_ATOM__Chunk);
    lilv_instance_run (instance, static_cast<std::uint32_t> (block));
    readReports();
    return outputs[0];
}

bool Lv2Instance::runUntil (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (std::chrono::steady_clock::now() < end)
    {
        run();
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return false;
}

void Lv2Instance::runBlocks (int count)
{
    runUntil ([&, blocks = 0]() mutable { return ++blocks == count; });
}

namespace
{
// The bytes of the framework's base-64 text: the byte count, a dot, then six bits a character,
// the lowest first. Empty for a text without the count.
std::string fromFrameworkBase64 (std::string_view text)
{
    const auto dot = text.find ('.');
    std::size_t size = 0;
    if (dot == std::string_view::npos || std::from_chars (text.data(), text.data() + dot, size).ptr != text.data() + dot)
        return {};

    static constexpr std::string_view digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string bytes (size, '\0');
    std::size_t bit = 0;
    for (const char c : text.substr (dot + 1))
    {
        const auto digit = digits.find (c);
        if (digit == std::string_view::npos)
            continue;
        for (int b = 0; b < 6; ++b, ++bit)
            if (((digit >> b) & 1u) != 0 && bit / 8 < size)
                bytes[bit / 8] = static_cast<char> (bytes[bit / 8] | 1 << (bit % 8));
    }
    return bytes;
}

// The number in the attribute of the element that starts at the text's beginning; NaN when the
// element has no such attribute.
float attributeOf (std::string_view element, const std::string& name)
{
    element = element.substr (0, element.find ('>'));
    const auto key = " " + name + "=\"";
    const auto at = element.find (key);
    float value = NAN;
    if (at != std::string_view::npos)
        std::from_chars (element.data() + at + key.size(), element.data() + element.size(), value);
    return value;
}
} // namespace

float Lv2Instance::storedValue (const Lv2State& state, const std::string& property)
{
    const auto found = state.find (urids.map ((uri + ":StateString").c_str()));
    if (found == state.end() || property.rfind (uri + ":", 0) != 0)
        return NAN;
    // The blob: "VC2!", the text's length in four bytes, the XML text.
    const auto& text = found->second.bytes;
    const auto blob = fromFrameworkBase64 ({ text.data(), static_cast<std::size_t> (std::find (text.begin(), text.end(), '\0') - text.begin()) });
    const auto xml = std::string_view (blob).substr (std::min<std::size_t> (blob.size(), 8));
    const auto id = property.substr (uri.size() + 1);

    // The live state comes first in the tree, before the stored slots.
    const auto parameter = xml.find ("<PARAM id=\"" + id + "\"");
    if (parameter != std::string_view::npos)
        return attributeOf (xml.substr (parameter), "value");
    auto root = xml.find ('<');
    while (root != std::string_view::npos && xml.substr (root + 1, 1) == "?")
        root = xml.find ('<', root + 1);
    return root != std::string_view::npos ? attributeOf (xml.substr (root), id) : NAN;
}

Lv2State Lv2Instance::stateWith (const std::string& property, float value)
{
    set (property, value);
    Lv2State saved;
    if (runUntil ([&] {
            saved = save();
            return std::abs (storedValue (saved, property) - value) <= 1e-4f * std::max (1.0f, std::abs (value));
        }))
        return saved;
    return {};
}

Lv2State Lv2Instance::save()
{
    Lv2State state;
    const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    interface->save (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size, std::uint32_t type, std::uint32_t flags) {
            const auto* bytes = static_cast<const char*> (value);
            (*static_cast<Lv2State*> (handle))[key] = { type, flags, { bytes, bytes + size } };
            return LV2_STATE_SUCCESS;
        },
        &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return state;
}

void Lv2Instance::restore (const Lv2State& state)
{
    const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    interface->restore (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type, std::uint32_t* flags) -> const void* {
            const auto& stored = *static_cast<const Lv2State*> (handle);
            const auto found = stored.find (key);
            if (found == stored.end())
                return nullptr;
            *size = found->second.bytes.size();
            *type = found->second.type;
            *flags = found->second.flags;
            return found->second.bytes.data();
        },
        const_cast<Lv2State*> (&state), 0, features.data());
}

bool Lv2Instance::openEditor()
{
    if (instance == nullptr || binary.empty())
        return false;
    // Loaded once however often the editor opens, as the destructor lets it go once.
    if (library == nullptr)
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
    // The window exists on the server before the plug-in, on a connection of its own, makes its
    // editor's window inside it: a flush alone lets the server take the plug-in's request first.
    XSync (x, False);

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

void freeOrGiveUp (std::unique_ptr<Lv2Instance> instance)
{
    std::mutex mutex;
    std::condition_variable freed;
    bool done = false;
    std::thread freeing ([&] {
        instance.reset();
        const std::lock_guard<std::mutex> guard (mutex);
        done = true;
        freed.notify_all();
    });
    std::unique_lock<std::mutex> lock (mutex);
    if (! freed.wait_for (lock, std::chrono::seconds (20), [&] { return done; }))
    {
        std::fputs ("an instance's free had not returned after 20 s: its framework's shutdown still waits for a thread of its own "
                    "(a world's?)\n",
                    stderr);
        std::_Exit (1);
    }
    lock.unlock();
    freeing.join();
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
