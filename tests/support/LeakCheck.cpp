// What the address sanitizer's leak check and the thread sanitizer leave out in the test programs
// that use the framework: leaks and races of third-party code, which would hide ours. Compiled in
// every build; it does something only under a sanitizer.
#include "LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_LEAK_CHECK 1
#endif
#endif

#if defined(KESTRUNE_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// The framework's OpenGL context on Linux asks for its window's visual (glXGetVisualFromFBConfig)
// when it attaches and never frees the answer: one visual record per context, which the X
// library's XGetVisualInfo allocates inside that call. The stack of the record names no
// glXGetVisualFromFBConfig: the GL libraries keep no frame pointers, and their frames have no
// symbol of that name either way, so the stack runs from XGetVisualInfo to the framework's code.
// The framework's LV2 host (lilv, inside the framework) keeps a few of its world's strings and its
// plug-in class list beyond the end of the world. Each line names the third-party code that makes
// the allocation, never a caller of ours or the framework's: a name matches any frame of a leak's
// stack, and a leak of ours made inside a framework callback has the framework's frames beneath it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XGetVisualInfo\n"
           "leak:lilv_world_set_option\n"
           "leak:lilv_plugin_class_new\n";
}

// Mesa's GL driver (swrast_dri.so) is unloaded when the last display connection that used it
// closes, a test's own connection among them, and loaded afresh by the next (reading its
// environment again, e.g. MESA_GL_VERSION_OVERRIDE). Each unload loses a block of the driver's
// that only the driver's own data pointed to, and its stack is in a module no longer there, so no
// suppression can name it. The program's dlclose, exported so that the GL libraries' calls reach it
// (the test programs and the benchmarks export it), copies the writable data of every module before
// it closes one and keeps the copies of the modules that went: the leak check finds what they
// pointed to in the copies, and the driver unloads as it does outside the tests. Every close is
// watched, not only a driver's: the loader unloads a driver that the GL library closes while it
// is itself unloaded only once the outer close is done.
namespace
{
struct ModuleData
{
    std::string name;
    std::vector<std::uintptr_t> words;
};

std::mutex goneModulesMutex;
std::vector<ModuleData>* goneModulesData = nullptr; // under goneModulesMutex

// Reads the words as they are, also where the sanitizer keeps red zones between a module's globals.
__attribute__ ((no_sanitize_address)) void copyWords (const std::uintptr_t* from, std::size_t count, std::vector<std::uintptr_t>& into)
{
    const auto copied = into.size();
    into.resize (copied + count);
    auto* const to = into.data() + copied;
    for (std::size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

std::vector<ModuleData> loadedModules (bool withTheirData)
{
    struct Walk
    {
        bool withData;
        std::vector<ModuleData> modules;
    } walk { withTheirData, {} };
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* walking) {
            auto& w = *static_cast<Walk*> (walking);
            if (info->dlpi_name == nullptr || *info->dlpi_name == '\0')
                return 0; // the program itself stays
            ModuleData module { info->dlpi_name, {} };
            for (int i = 0; w.withData && i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0)
                    continue;
                const auto start = (info->dlpi_addr + segment.p_vaddr) & ~std::uintptr_t { sizeof (std::uintptr_t) - 1 };
                const auto end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
                copyWords (reinterpret_cast<const std::uintptr_t*> (start), (end - start) / sizeof (std::uintptr_t), module.words);
            }
            w.modules.push_back (std::move (module));
            return 0;
        },
        &walk);
    return std::move (walk.modules);
}
} // namespace

extern "C" int dlclose (void* handle) noexcept
{
    static const auto next = reinterpret_cast<int (*) (void*)> (dlsym (RTLD_NEXT, "dlclose"));
    auto before = loadedModules (true);
    const int result = next (handle);
    const auto after = loadedModules (false);
    const std::lock_guard<std::mutex> guard (goneModulesMutex);
    if (goneModulesData == nullptr)
        goneModulesData = new std::vector<ModuleData>();
    for (auto& data : before)
        if (std::none_of (after.begin(), after.end(), [&] (const ModuleData& still) { return still.name == data.name; }))
            goneModulesData->push_back (std::move (data));
    return result;
}
#endif

#if defined(__SANITIZE_THREAD__)
#define KESTRUNE_RACE_CHECK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUNE_RACE_CHECK 1
#endif
#endif

#if defined(KESTRUNE_RACE_CHECK)
// Under the thread sanitizer. Each line names third-party code only: "race:" a module, matched
// against every frame of a report, or the start of a global's name, matched against the memory
// raced on; "race_top:" a function, matched against the frame that made one of its two accesses;
// so a race of ours is never left out for the framework's frames beneath or above it (a GL job's
// lambda, and what its destruction releases, run under the framework's frames).
// - Mesa's software driver (swrast_dri.so) is not instrumented and orders its rasteriser threads
//   with atomics and futexes of its own, so the sanitizer sees its fences' locks destroyed "racing"
//   with their last use on those threads. What happens inside the driver it cannot judge.
// - Each of the framework's GL contexts loads the GL entry points into the framework's one table
//   (juce::gl::loadFunctions, when its thread starts), which a world's thread reads from while
//   another editor's context starts. Every entry point is glXGetProcAddress's answer, which GLX
//   makes independent of the context and which stays the same while the GL library is loaded (a
//   world runs inside a binary that keeps it loaded), and a world starts only after its editor's
//   context has loaded them: the rewrite stores the value already there, one aligned pointer each.
//   Left out by the table's entries ("race:^juce_gl", the framework's own globals, one per entry
//   point, which only its loading writes): the writing context's thread has often moved on so far
//   by the time a world reads that the sanitizer no longer has the write's stack to match.
// - The framework's GL context reads the length of its job queue without the queue's lock when it
//   stops (OpenGLContext::CachedImage::stop), while its thread takes the last jobs off: left out by
//   the queue's frame and, where the compiler inlined the length into it, by stop itself.
// - The framework's LV2 editor makes the host's idle thread the message thread again at each idle
//   call (the same thread each time), while the framework's GL thread asks whether it holds the
//   message thread's lock.
// - Memory a finished thread's stack or thread-local block once covered, mapped again as an X
//   shared-memory image (the framework's window images; shmat, which the sanitizer does not see
//   as fresh memory): the image's first write "races" with the sanitizer's own initialisation of
//   that stack (__tsan_stack_initialization, __tsan_tls_initialization), which no access of a
//   program ever is. The software GL's drawing threads of a world's context apart end with its
//   connection, so their stacks go back while the process runs.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\n"
           "race_top:juce::gl::loadFunctions\n"
           "race:^juce_gl\n"
           "race_top:juce::ArrayBase<juce::OpenGLContext::AsyncWorker\n"
           "race_top:juce::OpenGLContext::CachedImage::stop\n"
           "race_top:__tsan_stack_initialization\n"
           "race_top:__tsan_tls_initialization\n"
           "race_top:juce::MessageManager::currentThreadHasLockedMessageManager\n";
}
#endif

namespace kestrune::testing
{
bool leakCheckRuns()
{
#if defined(KESTRUNE_LEAK_CHECK)
    return true;
#else
    return false;
#endif
}

void endWithTheLeakCheck()
{
#if defined(KESTRUNE_LEAK_CHECK)
    // The sanitizer's own check at exit leaves the exit status alone under halt_on_error=0 (it
    // reports and recovers); this one ends the process with the sanitizer's exit code whenever it
    // reports, and the check at exit does not run again.
    std::fflush (stdout);
    std::fflush (stderr);
    __lsan_do_leak_check();
#endif
}

void keepGlDriversForTheLeakCheck()
{
#if defined(KESTRUNE_LEAK_CHECK)
    // Mesa's driver (swrast_dri.so) is unloaded when the framework closes its display, and what
    // only the driver's own data pointed to then looks leaked, with a stack in a module that is no
    // longer there. Kept loaded, its data is still seen.
    std::vector<std::string> drivers;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find ("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*> (found)->push_back (name);
            return 0;
        },
        &drivers);
    for (const auto& driver : drivers)
        dlopen (driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
} // namespace kestrune::testing
