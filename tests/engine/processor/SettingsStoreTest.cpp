#include "processor/SettingsStore.h"

#include "CapturedErrors.h"
#include "TestProducts.h"
#include "platform/Folders.h"
#include "processor/SettingsWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using kestrune::testing::CapturedErrors;
using kestrune::testing::freshProduct;
using wendmark::appkit::SettingsStore;

namespace
{
juce::File expectedFile (const kestruneamp::Product& product)
{
    return juce::File (wendmark::platform::userApplicationSupport().string())
        .getChildFile ("Vashtrel")
        .getChildFile (product.name)
        .getChildFile ("settings.json");
}

juce::var parseFile (const juce::File& file)
{
    return juce::JSON::parse (file.loadFileAsString());
}

juce::StringArray memberNames (const juce::var& object)
{
    juce::StringArray names;
    for (const auto& member : object.getDynamicObject()->getProperties())
        names.add (member.name.toString());
    return names;
}

std::unique_ptr<juce::ChildProcess> startChild (std::initializer_list<juce::String> childArguments)
{
    juce::StringArray arguments;
    arguments.add (KESTRUNE_SETTINGS_CHILD);
    for (const auto& argument : childArguments)
        arguments.add (argument);

    auto child = std::make_unique<juce::ChildProcess>();
    EXPECT_TRUE (child->start (arguments, 0));
    return child;
}
} // namespace

TEST (SettingsStore, withoutAFileGetGivesTheDefaultAndTheFirstSetWritesOneMember)
{
    const auto& product = freshProduct ("Fresh");
    const auto& store = SettingsStore::forProduct (product);
    const auto file = expectedFile (product);

    EXPECT_EQ (store.settingsFile(), file);
    EXPECT_FALSE (file.getParentDirectory().exists());
    EXPECT_EQ (store.get ("tuner_floor_db", -60), juce::var (-60));

    store.set ("show_spectra", false);

    ASSERT_TRUE (file.existsAsFile());
    const auto object = parseFile (file);
    EXPECT_EQ (memberNames (object), juce::StringArray ({ "show_spectra" }));
    EXPECT_EQ (object["show_spectra"], juce::var (false));
    EXPECT_EQ (store.get ("show_spectra", true), juce::var (false));
    EXPECT_EQ (&SettingsStore::forProduct (product), &store);
}

TEST (SettingsStore, aFileThatIsNotAnObjectReadsAsEmptyAndIsKeptBesideTheNewOne)
{
    struct Case
    {
        const char* content;
        bool keptAsBackup;
    };
    const Case cases[] = {
        { "[1,2]", true },
        { "this is not json", true },
        { "{\"cut\": ", true },
        { "\"text\"", true },
        { "", false },
        { " \n ", false },
    };

    for (const auto& c : cases)
    {
        const auto& product = freshProduct ("Malformed");
        const auto& store = SettingsStore::forProduct (product);
        const auto file = store.settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (c.content));

        EXPECT_EQ (store.get ("tuner_display", 7), juce::var (7)) << c.content;

        store.set ("tuner_display", 1);
        const auto object = parseFile (file);
        EXPECT_EQ (memberNames (object), juce::StringArray ({ "tuner_display" })) << c.content;

        const auto backup = file.getSiblingFile ("settings.json.bak");
        EXPECT_EQ (backup.existsAsFile(), c.keptAsBackup) << c.content;
        if (c.keptAsBackup)
        {
            EXPECT_EQ (backup.loadFileAsString(), juce::String (c.content));
        }
    }
}

TEST (SettingsStore, membersKeepTheirOrderUnknownOnesSurviveAndNewOnesGoLast)
{
    const auto& product = freshProduct ("Order");
    const auto& store = SettingsStore::forProduct (product);
    const auto file = store.settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("{\r\n  \"zeta\": 1,\r\n  \"from_elsewhere\": {\"x\": [1, 2.5, \"y\"]},\r\n  \"alpha\": \"a\"\r\n}"));

    store.set ("alpha", "b");
    store.set ("hum_width_playing", 0.25);
    store.set ("tuner_reference_hz", 442);

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));

    const auto object = parseFile (file);
    EXPECT_EQ (memberNames (object), juce::StringArray ({ "zeta", "from_elsewhere", "alpha", "hum_width_playing", "tuner_reference_hz" }));
    EXPECT_EQ (juce::JSON::toString (object["from_elsewhere"], true), "{\"x\": [1, 2.5, \"y\"]}");
    EXPECT_EQ (object["alpha"], juce::var ("b"));

    const auto fraction = store.get ("hum_width_playing", 0);
    EXPECT_TRUE (fraction.isDouble());
    EXPECT_EQ (static_cast<double> (fraction), 0.25);
    const auto whole = store.get ("tuner_reference_hz", 0);
    EXPECT_TRUE (whole.isInt() || whole.isInt64());
    EXPECT_EQ (static_cast<int> (whole), 442);
}

TEST (SettingsStore, updateMayRemoveMembers)
{
    const auto& store = SettingsStore::forProduct (freshProduct ("Remove"));
    store.set ("a", 1);
    store.set ("b", 2);
    store.update ([] (juce::DynamicObject& object) { object.removeProperty ("a"); });

    EXPECT_EQ (memberNames (parseFile (store.settingsFile())), juce::StringArray ({ "b" }));
}

TEST (SettingsStore, aFileThatCannotBeReadIsNeitherRewrittenNorLost)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop the superuser";

    const auto& store = SettingsStore::forProduct (freshProduct ("Unreadable"));
    const auto file = store.settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("{\"kept\": true}"));
    ASSERT_TRUE (file.setReadOnly (true));
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    store.set ("lost", 1);

    chmod (file.getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (file.loadFileAsString(), "{\"kept\": true}");
}

namespace
{
// A limit on the size of the files the process writes, which fails a write past it as a full disk
// does (the superuser too): part of the write is taken, the next one fails.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes) : previousSignal (std::signal (SIGXFSZ, SIG_IGN))
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousSignal);
    }

private:
    rlimit previous {};
    void (*previousSignal) (int);
};

std::string unsavedLine (const kestruneamp::Product& product, const SettingsStore& store, const juce::String& reason)
{
    return wendmark::appkit::unsavedLine ({ product.name, store.settingsFile(), reason }).toStdString();
}
} // namespace

// A write that fails leaves the file as it was, and is said: one line on standard error naming
// the file and why, and one notice for the editor, however many writes fail after it; once a write
// of the file has succeeded, its next failure is said again.
TEST (SettingsStore, aWriteThatFailsLeavesTheFileAsItWasAndIsSaidOnceUntilAWriteSucceeds)
{
    struct Case
    {
        const char* name;
        std::function<std::function<void()> (const SettingsStore&)> block; // blocks the store's writes, returns the unblock
        const char* reason;
        bool fileStays; // the block leaves the old file where it was
    };
    const Case cases[] = {
        { "a file where its folder belongs",
          [] (const SettingsStore& store) -> std::function<void()> {
              const auto folder = store.settingsFile().getParentDirectory();
              EXPECT_TRUE (folder.deleteRecursively());
              EXPECT_TRUE (folder.replaceWithText ("in the way"));
              return [folder] { folder.deleteFile(); };
          },
          "its folder could not be made: File exists", false },
        { "a disk that fills during the write",
          [] (const SettingsStore& store) -> std::function<void()> {
              auto limit = std::make_shared<FileSizeLimit> (static_cast<rlim_t> (store.settingsFile().getSize() + 4));
              return [limit]() mutable { limit.reset(); };
          },
          "File too large", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& product = freshProduct ("Unwritable");
        const auto& store = SettingsStore::forProduct (product);
        store.set ("kept", juce::String::repeatedString ("k", 64));
        const auto before = store.settingsFile().loadFileAsString();
        ASSERT_TRUE (wendmark::appkit::takeUnsavedNotice() == std::nullopt);

        CapturedErrors errors;
        auto unblock = c.block (store);
        store.set ("lost", juce::String::repeatedString ("l", 64));
        store.set ("lost_too", 2);
        unblock();

        const auto said = std::vector<std::string> { unsavedLine (product, store, c.reason) };
        EXPECT_EQ (errors.lines(), said);
        if (c.fileStays)
        {
            EXPECT_EQ (store.settingsFile().loadFileAsString(), before);
        }
        const auto notice = wendmark::appkit::takeUnsavedNotice();
        ASSERT_TRUE (notice.has_value());
        EXPECT_EQ (notice->file, store.settingsFile());
        EXPECT_EQ (notice->reason, juce::String (c.reason));
        EXPECT_TRUE (wendmark::appkit::takeUnsavedNotice() == std::nullopt) << "the notice is taken once";

        store.set ("written", 3);
        EXPECT_EQ (store.get ("written", 0), juce::var (3));
        EXPECT_EQ (errors.lines(), said);

        unblock = c.block (store);
        store.set ("lost_again", 4);
        unblock();
        EXPECT_EQ (errors.lines().size(), 2u) << "said again after a write that succeeded";
        EXPECT_TRUE (wendmark::appkit::takeUnsavedNotice().has_value());
    }
}

TEST (SettingsStore, theLockNameHashesTheLowerCasedPath)
{
    const auto& store = SettingsStore::forProduct (freshProduct ("Lock"));
    const auto path = store.settingsFile().getFullPathName().toLowerCase().toStdString();

    std::uint64_t h = 0;
    for (unsigned char c : path) // the path is ASCII here: bytes are code points
        h = h * 101u + c;

    char hex[32];
    std::snprintf (hex, sizeof (hex), "%llx", static_cast<unsigned long long> (h));
    EXPECT_EQ (store.getLockName(), juce::String ("wendmark.settings.") + juce::String (hex));

    EXPECT_EQ (wendmark::appkit::settingsLockName (juce::File ("/a")), wendmark::appkit::settingsLockName (juce::File ("/A")));
    EXPECT_EQ (wendmark::appkit::settingsLockName (juce::File ("/")), "wendmark.settings.2f");
}

TEST (SettingsStore, twoProcessesWritingAtOnceLoseNoKey)
{
    const auto& product = freshProduct ("TwoProcesses");
    const auto& store = SettingsStore::forProduct (product);
    store.set ("before", true);

    const juce::String name (product.name);
    auto first = startChild ({ "write", name, "first_", "25" });
    auto second = startChild ({ "write", name, "second_", "25" });
    ASSERT_TRUE (first->waitForProcessToFinish (60000));
    ASSERT_TRUE (second->waitForProcessToFinish (60000));
    EXPECT_EQ (first->getExitCode(), 0u);
    EXPECT_EQ (second->getExitCode(), 0u);

    const auto object = parseFile (store.settingsFile());
    EXPECT_EQ (memberNames (object).size(), 51);
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_EQ (object[juce::Identifier ("first_" + juce::String (i))], juce::var (i));
        EXPECT_EQ (object[juce::Identifier ("second_" + juce::String (i))], juce::var (i));
    }
}

TEST (SettingsStore, whileAnotherProcessHoldsTheLockASetIsDroppedAndSaidAfterTwoSecondsAndAGetReadsAnyway)
{
    const auto& product = freshProduct ("Held");
    const auto& store = SettingsStore::forProduct (product);
    store.set ("tuner_floor_db", -70);

    const auto ready = store.settingsFile().getSiblingFile ("held.ready");
    auto holder = startChild ({ "hold", store.getLockName(), "4500", ready.getFullPathName() });
    for (int i = 0; i < 500 && ! ready.exists(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (ready.exists());

    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    {
        const CapturedErrors errors;
        store.set ("tuner_floor_db", -50);
        EXPECT_EQ (errors.lines(), std::vector<std::string> { unsavedLine (product, store, "another program held its lock for 2 s") });
    }
    const auto setTook = clock::now() - start;

    start = clock::now();
    const auto value = store.get ("tuner_floor_db", 0);
    const auto getTook = clock::now() - start;

    EXPECT_GE (setTook, std::chrono::milliseconds (1900));
    EXPECT_LT (setTook, std::chrono::milliseconds (3000));
    EXPECT_GE (getTook, std::chrono::milliseconds (1900));
    EXPECT_EQ (value, juce::var (-70));

    ASSERT_TRUE (holder->waitForProcessToFinish (10000));
    EXPECT_EQ (store.get ("tuner_floor_db", 0), juce::var (-70));
}
