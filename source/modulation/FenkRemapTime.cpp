/*
 * Brings the TIME settings of one routing into a normal form and carries them to and from the
 * properties of a ValueTree. Two pairs of flags travel as one number each, timeOn with both and
 * retrig with firstKey, so writeCfg and readCfg have to agree on those codes. The writer stores
 * numbers as it finds them; range limits and defaults for missing properties are applied on
 * reading.
 */
#include "modulation/FenkRemapTime.h"

#include "modulation/FenkMsegModel.h"
#include "modulation/FenkTextNumbers.h"

namespace fenkremaptime
{
Cfg normaliseCfg (const Cfg& cfg)
{
    Cfg n (cfg);
    // Comes before the flat-curve test below, so a Cfg with both set counts as active and keeps
    // its settings even when its TIME curve is flat.
    if (n.both)
        n.timeOn = true;
    if (! n.retrig)
        n.firstKey = false;
    if (! n.timeOn && n.curveText.trim() == flatTimeCurveText())
        return Cfg();
    return n;
}

void writeCfg (const Cfg& cfg, juce::ValueTree& tree, juce::UndoManager* undoManager)
{
    if (! tree.isValid())
        return;

    if (! cfg.timeOn && cfg.curveText.isEmpty())
    {
        // Nothing to store; a tree reused from an earlier write must not keep
        // describing the old remap.
        for (const auto& key : { ids::tmode, ids::tm, ids::tsync, ids::tnum, ids::tden,
                                 ids::trate, ids::tretrig, ids::tsrc })
            tree.removeProperty (key, undoManager);
        return;
    }

    tree.setProperty (ids::tmode, cfg.both ? 2 : (cfg.timeOn ? 1 : 0), undoManager);
    tree.setProperty (ids::tm, cfg.curveText, undoManager);
    tree.setProperty (ids::tsync, cfg.syncOn != 0 ? 1 : 0, undoManager);
    tree.setProperty (ids::tnum, cfg.syncNum, undoManager);
    tree.setProperty (ids::tden, cfg.syncDen, undoManager);
    tree.setProperty (ids::trate, (double) cfg.rate, undoManager);
    tree.setProperty (ids::tretrig, ! cfg.retrig ? 0 : (cfg.firstKey ? 2 : 1), undoManager);
    // The clock is stored as no property at all: readCfg turns a missing source into -1. Removing
    // it matters when the tree still holds a slot from an earlier write.
    if (cfg.timeSource >= 0)
        tree.setProperty (ids::tsrc, cfg.timeSource, undoManager);
    else
        tree.removeProperty (ids::tsrc, undoManager);
}

Cfg readCfg (const juce::ValueTree& tree)
{
    Cfg cfg;
    if (! tree.hasProperty (ids::tmode) && ! tree.hasProperty (ids::tm))
        return cfg;

    const int mode = fenktext::readIntProperty (tree, ids::tmode, 0);
    cfg.timeOn = mode != 0;
    cfg.both = mode > 1;
    cfg.curveText = tree.getProperty (ids::tm, juce::String()).toString();
    cfg.syncOn = fenktext::readIntProperty (tree, ids::tsync, 1) != 0 ? 1 : 0;
    cfg.syncNum = juce::jlimit (Cfg::minSync, Cfg::maxSync, fenktext::readIntProperty (tree, ids::tnum, 1));
    cfg.syncDen = juce::jlimit (Cfg::minSync, Cfg::maxSync, fenktext::readIntProperty (tree, ids::tden, 1));
    cfg.rate = (float) juce::jlimit ((double) Cfg::minRate, (double) Cfg::maxRate,
                                     fenktext::readDoubleProperty (tree, ids::trate, 2.0));
    const int retrig = fenktext::readIntProperty (tree, ids::tretrig, 0);
    cfg.retrig = retrig != 0;
    // The codes are 0 for no restart, 1 for every note and 2 for the first key, so 2 sets both
    // flags.
    cfg.firstKey = retrig > 1;
    const int source = fenktext::readIntProperty (tree, ids::tsrc, -1);
    cfg.timeSource = source < 0 ? -1 : source;
    return cfg;
}
} // namespace fenkremaptime
