#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

// Scala microtuning: the scale file (".scl") and the keyboard mapping file
// (".kbm"), read with fixed, user-visible messages, and turned into the
// 128-key frequency table the processor plays from.
//
// Pure logic over values the caller owns; nothing here keeps state and
// nothing runs on the audio thread. Every failure is a false result with one
// message in the error text, which is left as it was on success.
namespace fenktune
{
// Largest number of pitches in a scale, and largest scale degree of a map.
constexpr int maxScaleNotes = 1024;
// What degreeOfKey gives for a key the map leaves unmapped.
constexpr int unmappedDegree = -1000000;

struct Scale
{
    juce::String description;
    // Cents, one per pitch line in file order. Degree 0 (the unison) is
    // implicit; the last entry is the period. A valid scale holds 1..1024
    // entries and its last entry is above 0.
    juce::Array<double> pitches;
};

struct KeyboardMap
{
    int mapSize = 0;        // 0..128; 0 is a linear mapping
    int firstNote = 0;      // lowest retuned key
    int lastNote = 127;     // highest retuned key, never below firstNote
    int middleNote = 60;    // key of mapping entry 0 and degree 0
    int referenceNote = 69; // key whose frequency is given
    double referenceFrequency = 440.0; // Hz, 1..20000
    int octaveDegree = 0;   // degree of the formal octave; 0 = the scale size
    juce::Array<int> mapping; // mapSize entries: degree 0..1024, or -1 unmapped
};

struct TuningTable
{
    double frequency[128] {};  // Hz, by MIDI key
    std::uint8_t mapped[128] {}; // 1: from the scale; 0: fell back to 12-TET
    std::uint8_t isStandard = 0;      // 1 only in the built-in standard table
    std::uint8_t hasUnmappedKeys = 0; // 1 when some key has mapped 0

    // Frequencies compare as numbers, so a NaN makes two tables unequal.
    bool operator== (const TuningTable& other) const noexcept;
    bool operator!= (const TuningTable& other) const noexcept { return ! (*this == other); }
};

// "12-TET": 100, 200, ..., 1200 cents.
Scale standardScale();
// 440 x 2^((k - 69) / 12) for every key, all mapped, isStandard 1.
void fillStandardTable (TuningTable& table) noexcept;
// The map a scale gets when none is loaded: linear, degree 0 on key 60,
// key 60 at middle C of the standard tuning (440 x 2^-0.75 Hz).
KeyboardMap defaultKeyboardMap();

// Cents of one pitch token (a ratio such as "3/2" or "2", or cents with a
// point such as "100." or "-50.0").
bool readPitchValue (const juce::String& token, double& cents, juce::String& error);

// The result is cleared (scale) or reset (map) first; on failure it holds
// partial data that callers discard.
bool parseScl (const juce::String& text, Scale& result, juce::String& error);
bool parseKbm (const juce::String& text, KeyboardMap& result, juce::String& error);

int degreeOfKey (const KeyboardMap& map, int scaleSize, int key) noexcept;
double centsOfDegree (const Scale& scale, int degree) noexcept;

// Either pointer may be null (the standard scale or the default map stands
// in). Writes the output only on success.
bool buildTable (const Scale* scale, const KeyboardMap* map, TuningTable& out, juce::String& error);

// Parses whichever texts are present (not blank) and builds; with neither,
// the standard table. The one road from stored texts to a table.
bool loadTuning (const juce::String& sclText, const juce::String& kbmText,
                 TuningTable& out, juce::String& error);

// The mapped key whose frequency is nearest in log frequency; the lower key
// on a tie. Every table built here has at least one mapped key.
int nearestMappedKey (const TuningTable& table, double hz) noexcept;
} // namespace fenktune
