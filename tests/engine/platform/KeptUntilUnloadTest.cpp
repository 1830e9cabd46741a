#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> events;

void record (const char* event)
{
    events.emplace_back (event);
}
} // namespace

// A host loads and unloads a plug-in's binary many times (a scan, a session reload): what the
// binary kept for its instances goes with it, after the binary's other statics, which may still use it.
TEST (KeptUntilUnload, goesWithTheBinaryAfterItsOtherStatics)
{
    auto* binary = ::dlopen (KESTRUNE_KEPT_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (binary, nullptr) << ::dlerror();
    auto* keep = reinterpret_cast<void (*) (void (*) (const char*))> (::dlsym (binary, "keepUntilThisBinaryGoes"));
    ASSERT_NE (keep, nullptr) << ::dlerror();
    keep (record);
    EXPECT_TRUE (events.empty()) << events.front();

    ASSERT_EQ (::dlclose (binary), 0) << ::dlerror();
    auto* stillLoaded = ::dlopen (KESTRUNE_KEPT_BINARY, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ (stillLoaded, nullptr) << "the binary was not unloaded";
    if (stillLoaded != nullptr)
        ::dlclose (stillLoaded);
    EXPECT_EQ (events, (std::vector<std::string> { "a static went, the kept object alive", "the kept object was deleted" }));
}
