#pragma once

#include <cstddef>

// Where an instance's memory goes, as the render benchmark prints it: the
// wavetable sets the generator holds and the voice pool's records and the
// buffers each voice owns. Bytes; "resident" counts the pages the system has
// actually committed (a set's untouched pages cost nothing).
struct FenkMemoryReport
{
    int tableSets = 0, tableBanks = 0;
    size_t tableBytes = 0, tableResidentBytes = 0;

    int voices = 0;
    size_t voiceRecordBytes = 0;      // the records themselves
    size_t voiceDelayBytes = 0;       // per-voice DELAY lines
    size_t voiceChorusBytes = 0;      // per-voice CHORUS lines
    size_t voiceLinesResidentBytes = 0; // of those two, committed
    size_t voiceBandDelayBytes = 0;   // band delay layer lines
    size_t voiceBlockBytes = 0;       // the two effect buffers

    size_t voiceEffectBytes() const noexcept { return voiceDelayBytes + voiceChorusBytes; }
    size_t voiceBufferBytes() const noexcept { return voiceEffectBytes() + voiceBandDelayBytes + voiceBlockBytes; }
};

class FenkVoicePool;
class FenkTableGenerator;

// Fills the report from a pool and a generator. Message thread, while the
// audio thread and the generator are idle (benchmarks, diagnostics).
FenkMemoryReport fenkMemoryReport (const FenkVoicePool& pool, const FenkTableGenerator& generator);
