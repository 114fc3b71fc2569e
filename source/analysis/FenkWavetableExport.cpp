#include "analysis/FenkWavetableExport.h"

#include <cstring>

namespace fenkwavetable
{
namespace
{
void putTag (juce::MemoryOutputStream& out, const char* fourCC)
{
    out.write (fourCC, 4);
}
} // namespace

juce::MemoryBlock buildWavetableWav (const std::vector<float>& samples)
{
    if (samples.empty())
        return {};

    const auto tagLength = (juce::uint32) std::strlen (exportTag);
    const auto padLength = tagLength % 2;
    const auto dataBytes = (juce::uint32) (samples.size() * sizeof (float));
    // "WAVE" + fmt chunk (8 + 16) + clm chunk header (8) + data chunk header (8) = 44.
    const auto riffSize = 44 + tagLength + padLength + dataBytes;

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.preallocate (8 + riffSize);
        putTag (out, "RIFF");
        out.writeInt ((int) riffSize);
        putTag (out, "WAVE");

        putTag (out, "fmt ");
        out.writeInt (16);
        out.writeShort (3);   // IEEE float
        out.writeShort (1);   // mono
        out.writeInt (exportSampleRate);
        out.writeInt (exportSampleRate * 4);   // bytes per second
        out.writeShort (4);   // block align
        out.writeShort (32);  // bits per sample

        // The chunk size counts the text only; RIFF pads odd chunks to even.
        putTag (out, "clm ");
        out.writeInt ((int) tagLength);
        out.write (exportTag, tagLength);
        if (padLength != 0)
            out.writeByte (0);

        putTag (out, "data");
        out.writeInt ((int) dataBytes);
        for (const float s : samples)
            out.writeFloat (s);   // little-endian IEEE 754, bit for bit
    }
    return block;
}

bool writeWavetableWav (const juce::File& target, const std::vector<float>& samples)
{
    const auto block = buildWavetableWav (samples);
    if (block.isEmpty())
        return target.deleteFile();

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return false;
    // Hidden, beside the target: the final rename stays on one file system
    // and replaces the target in one step.
    const auto temp = folder.getNonexistentChildFile ("." + target.getFileNameWithoutExtension() + "-export",
                                                      ".tmp", false);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        written = out.openedOk() && out.write (block.getData(), block.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }
    if (! written || ! temp.replaceFileIn (target))
    {
        temp.deleteFile();
        return false;
    }
    return true;
}
} // namespace fenkwavetable
