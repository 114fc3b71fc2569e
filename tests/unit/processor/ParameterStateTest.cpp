/*
 * Saves processors to a binary state and restores them into others, comparing raw parameter values
 * and the bytes of a second save. Intact states must come back exactly. Rejected ones must leave
 * the processor as it was, bad single values fall back or are clamped, and randomly damaged ones
 * must still leave legal values. Hand-made states follow the layout the processor reads: four
 * magic bytes, a 32-bit text length, then the XML.
 */
#include <gtest/gtest.h>
#include "processor/FenkAudioProcessor.h"

namespace
{
juce::MemoryBlock saveState (FenkAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// Puts every parameter at a reproducible position away from its default.
void scramble (FenkAudioProcessor& p, juce::int64 seed)
{
    // The seed fixes the whole sequence, so a failure reported for one seed can be replayed.
    juce::Random random (seed);
    for (auto* param : p.getParameters())
    {
        float v = random.nextFloat();
        // A draw too near the default is mirrored: with a default of 0.2, a draw of 0.22 becomes
        // 0.78.
        if (std::abs (v - param->getDefaultValue()) < 0.05f)
            v = 1.0f - v;
        param->setValueNotifyingHost (v);
    }
}
} // namespace

TEST (ParameterState, EveryParameterRoundTripsExactlyAcrossInstances)
{
    for (juce::int64 seed : { 1, 2, 3 })
    {
        FenkAudioProcessor a;
        scramble (a, seed);
        const auto blob = saveState (a);

        // b starts at its defaults, so the scrambled values can reach it only through the blob.
        FenkAudioProcessor b;
        b.setStateInformation (blob.getData(), (int) blob.getSize());

        ASSERT_EQ (a.getParameters().size(), b.getParameters().size());
        int changedFromDefault = 0;
        for (int i = 0; i < a.getParameters().size(); ++i)
        {
            auto* pa = dynamic_cast<juce::RangedAudioParameter*> (a.getParameters()[i]);
            auto* pb = dynamic_cast<juce::RangedAudioParameter*> (b.getParameters()[i]);
            const auto id = pa->getParameterID();
            EXPECT_EQ (b.parameters.getRawParameterValue (id)->load(),
                       a.parameters.getRawParameterValue (id)->load()) << id << " seed " << seed;
            EXPECT_EQ (pb->getCurrentValueAsText(), pa->getCurrentValueAsText()) << id;
            if (pb->getValue() != pb->getDefaultValue())
                ++changedFromDefault;
        }
        // Guards against an empty success: if scrambling or restoring did nothing, both instances
        // would agree at their defaults and the comparisons above would still pass.
        EXPECT_GT (changedFromDefault, 600);

        // Saving the restored instance gives the same bytes.
        EXPECT_EQ (saveState (b), blob);
    }
}

// A state saved untouched (every parameter at its default as the parameter
// reports it, REZN8R DECAY's 2.0 on its skewed range included) restores into
// an instance where every knob was moved, and into a fresh one, exactly: the
// same values and the same bytes saved again.
TEST (ParameterState, AnUntouchedStateRestoresExactlyWhereEveryKnobWasMoved)
{
    FenkAudioProcessor untouched;
    const auto blob = saveState (untouched);

    FenkAudioProcessor moved, fresh;
    scramble (moved, 5);
    // The moved instance shows that saved defaults overwrite other values; the fresh one shows
    // that restoring them disturbs nothing.
    for (auto* target : { &moved, &fresh })
    {
        target->setStateInformation (blob.getData(), (int) blob.getSize());
        for (auto* param : untouched.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
            EXPECT_EQ (target->parameters.getRawParameterValue (id)->load(),
                       untouched.parameters.getRawParameterValue (id)->load()) << id;
        }
        EXPECT_EQ (saveState (*target), blob);
    }
}

TEST (ParameterState, BadBlobsChangeNothing)
{
    // Scrambled first, so that a rejected blob which reset the parameters to their defaults would
    // show up in the comparison.
    FenkAudioProcessor a;
    scramble (a, 7);
    const auto before = saveState (a);

    // Header, length and XML are well formed and the ID exists, which leaves the root tag as the
    // reason to refuse it.
    const juce::String notFenk = "<OTHER><PARAM id=\"gain\" value=\"3\"/></OTHER>";
    juce::MemoryBlock wrongTag;
    wrongTag.append ("VC2!", 4);
    const auto len = (juce::uint32) notFenk.getNumBytesAsUTF8();
    wrongTag.append (&len, 4);
    wrongTag.append (notFenk.toRawUTF8(), len);

    // The length field still announces the full text although half of the bytes are gone.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    juce::MemoryBlock badMagic (before);
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // The same instance takes all the blobs in turn, so each one must leave it unchanged for the
    // next comparison to hold.
    for (const auto* blob : { &wrongTag, &truncated, &badMagic })
    {
        a.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_EQ (saveState (a), before);
    }
    a.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (a), before);
}

TEST (ParameterState, NonFiniteSavedValuesCountAsMissing)
{
    FenkAudioProcessor a;
    auto tree = a.parameters.copyState();
    // A ValueTree child is a handle to shared data, so setting properties on this copy edits the
    // tree itself.
    for (auto child : tree)
    {
        if (child.getProperty ("id").toString() == "gain") child.setProperty ("value", "nan", nullptr);
        if (child.getProperty ("id").toString() == "pitch") child.setProperty ("value", "inf", nullptr);
        if (child.getProperty ("id").toString() == "cutoff") child.setProperty ("value", 0.25, nullptr);
        // 1e30 is huge but still a finite float, so it is clamped to the top of the range, whereas
        // 1e39 below exceeds the float maximum of about 3.4e38 and counts as missing.
        if (child.getProperty ("id").toString() == "postLim_release") child.setProperty ("value", 1.0e30, nullptr);
        if (child.getProperty ("id").toString() == "fxRez_decay") child.setProperty ("value", "1e39", nullptr);
    }
    const auto xml = tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    juce::MemoryBlock blob;
    blob.append ("VC2!", 4);
    const auto len = (juce::uint32) xml.getNumBytesAsUTF8();
    blob.append (&len, 4);
    blob.append (xml.toRawUTF8(), len);
    blob.append ("", 1);

    FenkAudioProcessor b;
    b.getParameters()[0]->setValueNotifyingHost (0.9f);
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.parameters.getRawParameterValue ("gain")->load(), -6.0f);
    EXPECT_EQ (b.parameters.getRawParameterValue ("pitch")->load(), 0.0f);
    // The one ordinary value among the bad ones shows that they do not make the restore drop the
    // rest of the state.
    EXPECT_EQ (b.parameters.getRawParameterValue ("cutoff")->load(), 0.25f);
    EXPECT_EQ (b.parameters.getRawParameterValue ("postLim_release")->load(), 1000.0f);   // clamped
    EXPECT_FLOAT_EQ (b.parameters.getRawParameterValue ("fxRez_decay")->load(), 2.0f);    // beyond float: default
    // The normalised value is held apart from the raw one, so it is checked for a leftover NaN as
    // well.
    EXPECT_TRUE (std::isfinite (b.parameters.getParameter ("gain")->getValue()));
}

// Damaged blobs (flipped bytes anywhere, including the length field) never
// crash the restore and never leave a parameter outside its range.
TEST (ParameterState, DamagedBlobsLeaveEveryParameterLegal)
{
    FenkAudioProcessor source;
    scramble (source, 11);
    const auto blob = saveState (source);

    // One target lives through all 200 rounds, so whatever a damaged blob leaves behind is carried
    // into the next round.
    FenkAudioProcessor target;
    juce::Random random (99);
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryBlock damaged (blob);
        auto* bytes = static_cast<juce::uint8*> (damaged.getData());
        // Overwrites one to four bytes: a start value of 1 runs the loop once, 4 runs it four
        // times.
        for (int flips = 1 + random.nextInt (4); --flips >= 0;)
            bytes[random.nextInt ((int) damaged.getSize())] = (juce::uint8) random.nextInt (256);

        target.setStateInformation (damaged.getData(), (int) damaged.getSize());
        for (auto* p : target.getParameters())
        {
            const float v = p->getValue();
            // Only the range is checked, since a blob with a changed digit may still parse and
            // restore a different but legal value.
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (100) << " round " << round;
        }
    }
}

TEST (ParameterState, NewStateHasVersionOne)
{
    FenkAudioProcessor p;
    // The tree's type becomes the root tag of the saved XML, the name that a state with another
    // root fails to match.
    EXPECT_EQ (p.parameters.state.getType().toString(), "FENK");
    EXPECT_EQ ((int) p.parameters.state.getProperty ("stateVersion"), 1);
}
