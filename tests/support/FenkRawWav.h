#pragma once

#include <juce_core/juce_core.h>

namespace fenktest
{
// A canonical PCM WAV (44-byte header) with the given header values,
// claiming claimedDataBytes of data but holding frames frames of zeros:
// headers no real file has, built by hand.
inline juce::MemoryBlock rawWavBytes (int channels, juce::uint32 rate, int bits, juce::uint32 claimedDataBytes, int frames)
{
    juce::MemoryOutputStream out;
    const int blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + claimedDataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) claimedDataBytes);
    for (int i = 0; i < frames * blockAlign; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace fenktest
