#include "BinaryData.h"
#include "GuitarCabData.h"
#include "QuorData.h"
#include "ShaderData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
};

const ResourceSet sets[] = {
    { "BinaryData", BinaryData::namedResourceListSize, BinaryData::namedResourceList, BinaryData::originalFilenames,
      &BinaryData::getNamedResource, &BinaryData::getNamedResourceOriginalFilename },
    { "GuitarCabData", GuitarCabData::namedResourceListSize, GuitarCabData::namedResourceList, GuitarCabData::originalFilenames,
      &GuitarCabData::getNamedResource, &GuitarCabData::getNamedResourceOriginalFilename },
    { "ShaderData", ShaderData::namedResourceListSize, ShaderData::namedResourceList, ShaderData::originalFilenames,
      &ShaderData::getNamedResource, &ShaderData::getNamedResourceOriginalFilename },
    { "QuorData", QuorData::namedResourceListSize, QuorData::namedResourceList, QuorData::originalFilenames,
      &QuorData::getNamedResource, &QuorData::getNamedResourceOriginalFilename },
};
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
