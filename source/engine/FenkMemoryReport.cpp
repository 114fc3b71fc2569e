/*
 * Collects the generator's table totals and adds up the buffers of every voice in the pool. Vector
 * sizes are taken from capacity, not size, so reserved space counts too.
 */
#include "engine/FenkMemoryReport.h"

#include "engine/FenkTableGenerator.h"
#include "engine/FenkVoicePool.h"

FenkMemoryReport fenkMemoryReport (const FenkVoicePool& pool, const FenkTableGenerator& generator)
{
    FenkMemoryReport report;
    const auto tables = generator.memoryUse();
    report.tableSets = tables.sets;
    report.tableBanks = tables.banks;
    report.tableBytes = tables.bytes;
    report.tableResidentBytes = tables.residentBytes;

    report.voices = pool.count();
    report.voiceRecordBytes = (size_t) report.voices * sizeof (FenkVoice);
    for (int i = 0; i < report.voices; ++i)
    {
        const auto& v = pool[i];
        // Doubled for the left and right lines, with lineLength counted in float samples.
        report.voiceDelayBytes += 2 * (size_t) v.fxDelay.lineLength() * sizeof (float);
        report.voiceChorusBytes += v.fxChorus.bufferBytes();
        // Overlaps the delay and chorus totals above, so it must not be added to them.
        report.voiceLinesResidentBytes += v.fxDelay.residentBytes() + v.fxChorus.residentBytes();
        report.voiceBandDelayBytes += v.bandDelay.delayLine.capacity() * sizeof (float);
        report.voiceBlockBytes += (v.effectLeft.capacity() + v.effectRight.capacity()) * sizeof (float);
    }
    return report;
}
