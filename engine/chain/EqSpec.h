#pragma once

#include <cstdint>

namespace kestruneamp
{
// The plain description of the amp EQ: a high-pass cascade, a low shelf, three bells, a high
// shelf and a low-pass cascade. Frequencies in Hz, gains in dB, slopes in dB per octave.
// Copied by value; the bank keeps the last one it was designed from.
struct EqSpec
{
    bool hpfOn = false;
    double hpfHz = 80.0;
    std::int32_t hpfSlope = 12;
    double loDb = 0.0;
    double loHz = 100.0;
    double b1Db = 0.0, b1Hz = 400.0, b1Q = 1.0;
    double b2Db = 0.0, b2Hz = 2500.0, b2Q = 1.0;
    bool b3On = false;
    double b3Db = 0.0, b3Hz = 3000.0, b3Q = 8.0;
    double hiDb = 0.0;
    double hiHz = 8000.0;
    bool lpfOn = false;
    double lpfHz = 10000.0;
    std::int32_t lpfSlope = 12;

    // Field by field; doubles compare with ==, so a spec holding a NaN never equals another and
    // forces a redesign.
    static bool equals (const EqSpec& a, const EqSpec& b) noexcept
    {
        return a.hpfOn == b.hpfOn && a.hpfHz == b.hpfHz && a.hpfSlope == b.hpfSlope && a.loDb == b.loDb
               && a.loHz == b.loHz && a.b1Db == b.b1Db && a.b1Hz == b.b1Hz && a.b1Q == b.b1Q && a.b2Db == b.b2Db
               && a.b2Hz == b.b2Hz && a.b2Q == b.b2Q && a.b3On == b.b3On && a.b3Db == b.b3Db && a.b3Hz == b.b3Hz
               && a.b3Q == b.b3Q && a.hiDb == b.hiDb && a.hiHz == b.hiHz && a.lpfOn == b.lpfOn && a.lpfHz == b.lpfHz
               && a.lpfSlope == b.lpfSlope;
    }
};
} // namespace kestruneamp
