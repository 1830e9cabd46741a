#pragma once

#include "cabir/IrLibrary.h"
#include "faceplate/FaceplateView.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <deque>
#include <initializer_list>
#include <string>

namespace kestrune::testing
{
// A product of the given chain kind under a name never used before in this process, so every
// processor gets fresh settings stores; the record lives for the whole process.
inline const kestruneamp::Product& chainProduct (std::int32_t chainKind)
{
    static std::deque<std::string> names;
    static std::deque<kestruneamp::Product> products;
    names.push_back ("FaceplateChain" + std::to_string (names.size()));
    auto record = kestruneamp::editions::kestruneBass();
    record.name = names.back().c_str();
    record.chainKind = chainKind;
    products.push_back (record);
    return products.back();
}

// Writes a parameter in its own units as one complete gesture.
inline void setPlain (kestruneamp::AmpProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameter (id);
    p->beginChangeGesture();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    p->endChangeGesture();
}
// The shared factory data folder made in the temporary home, so the AMP block's picture of a
// missing folder (which names the home's temporary path) stays out of golden images.
inline void provideFactoryFolder()
{
    kestruneamp::device::IrLibrary::factoryFolderCandidates()[0].createDirectory();
}

// Every optional block of the faceplate present.
inline void setAllPresent (kestruneamp::AmpProcessor& processor)
{
    for (const char* id : { "octave_present", "filter_present", "chorus_present", "delay_present", "reverb_present" })
        setPlain (processor, id, 1.0f);
}
// A bass-chain faceplate with every optional block present, laid out at the size.
struct LaidOutFaceplate
{
    LaidOutFaceplate (int width = 1130, int height = 588)
    {
        setAllPresent (processor);
        view.setSize (width, height);
        view.resized();
    }

    kestruneamp::AmpProcessor processor { chainProduct (1) };
    kestruneamp::FaceplateView view { processor };
};
} // namespace kestrune::testing
