// Every way back to a stored state leaves each parameter exactly at its
// stored value, also where the parameter already read as that value (a
// switch a host left between its steps), and tells open windows about it.
#include <gtest/gtest.h>

#include "processor/FenkAudioProcessor.h"
#include "library/FenkSectionFamilies.h"
#include "support/FenkTestUtils.h"

#include <memory>

namespace
{
// A switch, a choice and an integer, each stored at a step the host then
// leaves it next to: the step reads the same, the normalised value does not.
struct Stepped { const char* id; float stored; float hostNormalised; };
const Stepped stepped[] = {
    { "cyclekey", 0.0f, 0.497f },        // switch, stored off
    { "fxSat_widen", 1.0f, 0.62f },      // switch, stored on
    { "engmode", 1.0f, 0.41f },          // choice MIX
    { "univoices", 1.0f, 0.03f },        // integer 1
};

struct ExactRestore : ::testing::Test
{
    void SetUp() override
    {
        for (const auto& s : stepped)
            set (s.id, param (s.id).convertTo0to1 (s.stored));
    }
    juce::RangedAudioParameter& param (const char* id)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (p->parameters.getParameter (id));
    }
    void set (const char* id, float normalised) { param (id).setValueNotifyingHost (normalised); }
    void leaveBetweenSteps()
    {
        for (const auto& s : stepped)
            set (s.id, s.hostNormalised);
    }
    void expectExact (const char* how)
    {
        for (const auto& s : stepped)
        {
            EXPECT_EQ (param (s.id).getValue(), param (s.id).convertTo0to1 (s.stored)) << how << " " << s.id;
            EXPECT_EQ (p->parameters.getRawParameterValue (s.id)->load(), s.stored) << how << " " << s.id;
        }
    }
    std::unique_ptr<FenkAudioProcessor> p = std::make_unique<FenkAudioProcessor>();
};
} // namespace

TEST_F (ExactRestore, TheHostRestoreSetsSwitchesChoicesAndIntegersLeftBetweenSteps)
{
    juce::MemoryBlock blob;
    p->getStateInformation (blob);
    leaveBetweenSteps();
    ASSERT_EQ (param ("cyclekey").getValue(), 0.497f);
    const auto before = p->stateLoads.stateRestoreCount.load();
    p->setStateInformation (blob.getData(), (int) blob.getSize());
    expectExact ("host restore");
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), before + 1);
}

TEST_F (ExactRestore, APresetApplyAndAFullStateRestoreDoTheSame)
{
    const auto stored = p->captureFullState();
    const auto xml = stored.createXml();
    ASSERT_NE (xml, nullptr);

    leaveBetweenSteps();
    auto count = p->stateLoads.stateRestoreCount.load();
    ASSERT_TRUE (p->applyStateTree (*xml, 0));
    expectExact ("preset apply");
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), ++count);

    leaveBetweenSteps();
    p->restoreFullState (stored);
    expectExact ("full-state restore");
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), ++count);

    // A refused apply changes nothing, the count included.
    juce::XmlElement other ("NOTFENK");
    EXPECT_FALSE (p->applyStateTree (other, 0));
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), count);
}

TEST_F (ExactRestore, SectionAppliesCountAsRestoresAndRefusalsDoNot)
{
    fenktest::TempFolder t;
    const auto fx = t.folder.getChildFile ("fx.xml");
    const auto mod = t.folder.getChildFile ("mod.xml");
    ASSERT_TRUE (p->saveSectionPreset (fenksections::effects, fx, {}));
    ASSERT_TRUE (p->saveModulationSectionPreset (mod, {}));

    auto count = p->stateLoads.stateRestoreCount.load();
    const auto fxXml = juce::XmlDocument::parse (fx);
    const auto modXml = juce::XmlDocument::parse (mod);
    ASSERT_TRUE (fxXml != nullptr && modXml != nullptr);
    EXPECT_TRUE (p->applySectionPreset (*fxXml, fenksections::effects));
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), ++count);
    EXPECT_TRUE (p->applySectionPreset (*modXml, fenksections::modulation));
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), ++count);
    EXPECT_FALSE (p->applySectionPreset (*fxXml, fenksections::post));   // another family
    EXPECT_EQ (p->stateLoads.stateRestoreCount.load(), count);
}
