#include "BinaryData.h"
#include "GuitarCabData.h"
#include "QuorData.h"
#include "ShaderData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct ResourceSet
{
    const char* name;
    int listSize;
    const char** identifiers;
    const char** fileNames;
    const char* (*getNamedResource) (const char*, int&);
    const char* (*getOriginalFilename) (const char*);
    const char* listing;   // the build's listing of the set's whole file list
    std::size_t fixedSize; // the number of files the set's list names
};

const ResourceSet sets[] = {
    { "BinaryData", BinaryData::namedResourceListSize, BinaryData::namedResourceList, BinaryData::originalFilenames,
      &BinaryData::getNamedResource, &BinaryData::getNamedResourceOriginalFilename, BINARY_DATA_LISTING, 74 },
    { "GuitarCabData", GuitarCabData::namedResourceListSize, GuitarCabData::namedResourceList, GuitarCabData::originalFilenames,
      &GuitarCabData::getNamedResource, &GuitarCabData::getNamedResourceOriginalFilename, GUITAR_CAB_DATA_LISTING, 70 },
    { "ShaderData", ShaderData::namedResourceListSize, ShaderData::namedResourceList, ShaderData::originalFilenames,
      &ShaderData::getNamedResource, &ShaderData::getNamedResourceOriginalFilename, SHADER_DATA_LISTING, 119 },
    { "QuorData", QuorData::namedResourceListSize, QuorData::namedResourceList, QuorData::originalFilenames,
      &QuorData::getNamedResource, &QuorData::getNamedResourceOriginalFilename, QUOR_DATA_LISTING, 2 },
};

// One entry of a set's list, as the build's listing gives it.
struct Listed
{
    std::string identifier;
    std::string fileName;
    std::filesystem::path path;
};

std::vector<Listed> readListing (const char* file)
{
    std::vector<Listed> entries;
    std::ifstream in (file);
    for (std::string line; std::getline (in, line);)
    {
        std::istringstream fields (line);
        Listed entry;
        std::string path;
        std::getline (fields, entry.identifier, '|');
        std::getline (fields, entry.fileName, '|');
        std::getline (fields, path);
        entry.path = path;
        entries.push_back (entry);
    }
    return entries;
}

std::string contentsOf (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (ResourceIndex, everyIdentifierFindsItsOwnBytesAndFileName)
{
    for (const auto& set : sets)
    {
        for (int i = 0; i < set.listSize; ++i)
        {
            int size = -1;
            const char* data = set.getNamedResource (set.identifiers[i], size);
            EXPECT_NE (data, nullptr) << set.name << "::" << set.identifiers[i];
            EXPECT_GT (size, 0) << set.name << "::" << set.identifiers[i];
            EXPECT_STREQ (set.getOriginalFilename (set.identifiers[i]), set.fileNames[i]);
        }
    }
}

TEST (ResourceIndex, everyListedFileThatExistsIsEmbeddedInListOrderAndNoListLosesEntries)
{
    // The sets fill as their files are written: whatever exists must be found, and a set whose
    // files all exist holds exactly its list.
    for (const auto& set : sets)
    {
        const auto listed = readListing (set.listing);
        EXPECT_EQ (listed.size(), set.fixedSize) << set.name;

        int present = 0;
        for (const auto& entry : listed)
        {
            std::error_code error;
            if (! std::filesystem::is_regular_file (entry.path, error))
                continue;

            ASSERT_LT (present, set.listSize) << set.name << " leaves out " << entry.path;
            EXPECT_STREQ (set.identifiers[present], entry.identifier.c_str()) << set.name;
            ++present;

            int size = -1;
            const char* data = set.getNamedResource (entry.identifier.c_str(), size);
            ASSERT_NE (data, nullptr) << set.name << "::" << entry.identifier;
            EXPECT_EQ (std::string (data, static_cast<std::size_t> (size)), contentsOf (entry.path)) << entry.path;
            EXPECT_STREQ (set.getOriginalFilename (entry.identifier.c_str()), entry.fileName.c_str());
        }
        EXPECT_EQ (set.listSize, present) << set.name;
    }
}

TEST (ResourceIndex, missingNullEmptyAndFileNamesFindNothing)
{
    for (const auto& set : sets)
    {
        for (const char* name : { static_cast<const char*> (nullptr), "", "cabinets.txt", "B612-Regular-Latin.ttf", "no_such_thing" })
        {
            int size = 123;
            EXPECT_EQ (set.getNamedResource (name, size), nullptr) << set.name << " " << (name ? name : "null");
            EXPECT_EQ (size, 0);
            EXPECT_EQ (set.getOriginalFilename (name), nullptr) << set.name << " " << (name ? name : "null");
        }
    }
}

TEST (ResourceIndex, theGlyphFontsAreEmbeddedUnderTheirNames)
{
    ASSERT_EQ (QuorData::namedResourceListSize, 2);
    EXPECT_STREQ (QuorData::namedResourceList[0], "B612RegularLatin_ttf");
    EXPECT_STREQ (QuorData::namedResourceList[1], "B612BoldLatin_ttf");
    EXPECT_STREQ (QuorData::originalFilenames[0], "B612-Regular-Latin.ttf");

    int size = 0;
    const char* regular = QuorData::getNamedResource ("B612RegularLatin_ttf", size);
    ASSERT_EQ (regular, QuorData::B612RegularLatin_ttf);
    EXPECT_EQ (size, QuorData::B612RegularLatin_ttfSize);
    EXPECT_GT (size, 10000);
    // An OpenType font starts with its version tag.
    EXPECT_TRUE (std::memcmp (regular, "OTTO", 4) == 0 || std::memcmp (regular, "\0\1\0\0", 4) == 0);

    // The identifier's hash alone selects: only the prefix of a listed identifier finds nothing.
    EXPECT_EQ (QuorData::getNamedResource ("B612RegularLatin", size), nullptr);
}
