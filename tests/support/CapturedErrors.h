#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune::testing
{
// What the program writes through std::cerr while the object lives (the stream's buffer is lent
// to it), as lines. Message thread: a write from another thread meanwhile is a race.
class CapturedErrors
{
public:
    CapturedErrors() : previous (std::cerr.rdbuf (text.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf (previous); }

    CapturedErrors (const CapturedErrors&) = delete;
    CapturedErrors& operator= (const CapturedErrors&) = delete;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> all;
        std::istringstream in (text.str());
        for (std::string line; std::getline (in, line);)
            all.push_back (line);
        return all;
    }

private:
    std::ostringstream text;
    std::streambuf* previous;
};
} // namespace kestrune::testing
