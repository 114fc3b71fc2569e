/*
 * Checks how the listen settings are read from and written to the processor's state tree. The
 * first case puts hand-made "listenInput" children into the state, loads them and compares the
 * result with a table of defaults, old data and bad values. The second sends settings from one
 * processor to another through the saved state block. In both, the active flag must end up false,
 * whatever it was before.
 */
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"

namespace
{
struct Expected { int target; float amount, speed; int range, mask; };

// Puts the given child in place of the current one and loads it. An invalid tree leaves the state
// without a child, which is the "absent" case. active is set first so that the load has something
// to clear.
void loadChild (FenkAudioProcessor& p, const juce::ValueTree& child)
{
    auto& state = p.parameters.state;
    // The old child has to go first: lookup by name returns the first match, so a second child
    // appended behind it would be ignored.
    if (auto old = state.getChildWithName ("listenInput"); old.isValid())
        state.removeChild (old, nullptr);
    if (child.isValid())
        state.appendChild (child, nullptr);
    p.listenInput.active = true;
    p.loadListenInputFromState();
}

juce::ValueTree child (std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree t ("listenInput");
    for (const auto& [key, value] : props)
        t.setProperty (key, value, nullptr);
    return t;
}
} // namespace

TEST (ListenState, ReadingDefaultsMigrationAndBadValues)
{
    struct Case { const char* name; juce::ValueTree tree; Expected expected; };
    // Without lockMaskV2 the mask is old data and gains bit 8: 3 becomes 3 + 256 = 259, and a
    // missing mask becomes 256. With the flag it is taken as it is, cut to nine bits, so -1
    // becomes 511. Range is held within 0..3 and target within 0..2. Numbers stored as text must
    // read like numbers, and non-finite ones fall back to the defaults.
    const Case cases[] = {
        { "absent", {}, { 1, 1.0f, 0.15f, 1, 256 } },
        { "empty", child ({}), { 1, 1.0f, 0.15f, 1, 256 } },
        { "v2", child ({ { "lockMask", 3 }, { "lockMaskV2", true } }), { 1, 1.0f, 0.15f, 1, 3 } },
        { "old", child ({ { "lockMask", 3 } }), { 1, 1.0f, 0.15f, 1, 259 } },
        { "range high", child ({ { "pitchRange", 7 }, { "lockMaskV2", true } }), { 1, 1.0f, 0.15f, 3, 0 } },
        { "range low", child ({ { "pitchRange", -2 }, { "lockMaskV2", true } }), { 1, 1.0f, 0.15f, 0, 0 } },
        { "text", child ({ { "target", "0" }, { "amount", "0.25" }, { "speedSec", "2" }, { "lockMaskV2", "1" } }),
          { 0, 0.25f, 2.0f, 1, 0 } },
        { "not finite", child ({ { "amount", "nan" }, { "speedSec", "-inf" }, { "target", "99999999999" },
                                 { "lockMask", -1 }, { "lockMaskV2", true } }),
          { 2, 1.0f, 0.15f, 1, 511 } },
        { "out of range", child ({ { "amount", 4.0 }, { "speedSec", -1.0 }, { "target", -3 } }), { 0, 1.0f, 0.15f, 1, 256 } },
    };
    // One processor serves every row, so a setting missing from a tree must return to its default
    // and not keep the previous row's value.
    FenkAudioProcessor p;
    for (const auto& c : cases)
    {
        loadChild (p, c.tree);
        const auto& s = p.listenInput;
        EXPECT_EQ (s.target.load(), c.expected.target) << c.name;
        EXPECT_FLOAT_EQ (s.amount.load(), c.expected.amount) << c.name;
        EXPECT_FLOAT_EQ (s.speedSec.load(), c.expected.speed) << c.name;
        EXPECT_EQ (s.pitchRange.load(), c.expected.range) << c.name;
        EXPECT_EQ (s.lockMask.load(), c.expected.mask) << c.name;
        EXPECT_FALSE (s.active.load()) << c.name;
    }
}

TEST (ListenState, SettingsTravelWithTheStateButListeningDoesNot)
{
    FenkAudioProcessor a;
    auto& s = a.listenInput;
    s.active = true;
    s.target = 2;
    s.amount = 0.4f;
    s.speedSec = 0.5f;
    s.trackPitch = true;
    s.pitchSmoothSec = 0.02f;
    s.pitchQuantize = true;
    s.pitchRange = 3;
    // 5 has bit 8 clear. If the V2 flag were not saved along with it, loading would treat the mask
    // as old and return 261.
    s.lockMask = 5;   // the shape unlocked
    juce::MemoryBlock blob;
    a.getStateInformation (blob);

    FenkAudioProcessor b;
    // Both processors are listening before the transfer, so false afterwards shows that loading
    // switches it off.
    b.listenInput.active = true;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto& r = b.listenInput;
    EXPECT_FALSE (r.active.load());
    EXPECT_EQ (r.target.load(), 2);
    EXPECT_FLOAT_EQ (r.amount.load(), 0.4f);
    EXPECT_FLOAT_EQ (r.speedSec.load(), 0.5f);
    EXPECT_TRUE (r.trackPitch.load());
    EXPECT_FLOAT_EQ (r.pitchSmoothSec.load(), 0.02f);
    EXPECT_TRUE (r.pitchQuantize.load());
    EXPECT_EQ (r.pitchRange.load(), 3);
    EXPECT_EQ (r.lockMask.load(), 5);

    juce::ValueTree tree ("FENK");
    a.writeListenInputTree (tree);
    const auto written = tree.getChildWithName ("listenInput");
    ASSERT_TRUE (written.isValid());
    // Eight settings plus the lockMaskV2 flag; a new saved setting has to raise this count.
    EXPECT_EQ (written.getNumProperties(), 9);
    EXPECT_TRUE ((bool) written.getProperty ("lockMaskV2"));
}
