#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

// A comma-decimal locale for the process while it lives. When the system has none installed, one
// is compiled from the system's locale sources into the temporary home, if it has them.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        previous = std::setlocale (LC_ALL, nullptr);
        if (trySystemLocales())
            return;

        const char* home = std::getenv ("HOME");
        if (home == nullptr)
            return;
        const auto folder = std::filesystem::path (home) / "locales";
        std::filesystem::create_directories (folder);
        const auto command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' > /dev/null 2>&1";
        if (std::system (command.c_str()) != 0)
            return;
        if (const char* path = std::getenv ("LOCPATH"))
            previousLocPath = path;
        ::setenv ("LOCPATH", folder.c_str(), 1);
        changedLocPath = true;
        trySystemLocales();
    }

    ~CommaDecimalLocale()
    {
        std::setlocale (LC_ALL, previous.c_str());
        if (changedLocPath && previousLocPath.empty())
            ::unsetenv ("LOCPATH");
        else if (changedLocPath)
            ::setenv ("LOCPATH", previousLocPath.c_str(), 1);
    }

    bool active = false;

private:
    bool trySystemLocales()
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" })
        {
            if (std::setlocale (LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',')
                return active = true;
        }
        std::setlocale (LC_ALL, previous.c_str());
        return false;
    }

    std::string previous;
    std::string previousLocPath;
    bool changedLocPath = false;
};
