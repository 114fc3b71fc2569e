/*
 * Fills a fenkmts::MasterLibrary with functions that answer from static fields and installs it for
 * as long as the object lives. Tests change the fields to shape the answers, and read lastChannel,
 * queries and registered to see what a client asked. The constructor sets every field back first,
 * so nothing leaks in from an earlier test; as the state is shared, two objects must not live at
 * once.
 */
#pragma once

#include "processor/FenkMtsClient.h"

#include <cmath>

namespace fenktest
{
// An in-process stand-in for an MTS-ESP master library. While one of these
// objects lives, clients registered from then on talk to it. Its state is
// static because the library's entries are plain function pointers.
struct FakeMtsMaster
{
    static inline bool present = true;
    static inline double tuning[128] {};
    static inline double channelTuning[16][128] {};
    static inline bool multiChannel[16] {};
    static inline bool filtered[128] {};
    static inline int lastChannel = -99;
    static inline int queries = 0;
    static inline int registered = 0;
    static inline const char* scaleName = "Fake 19-EDO";

    FakeMtsMaster()
    {
        present = true;
        for (int k = 0; k < 128; ++k)
        {
            // 19 equal steps to the octave with key 69 at 440 Hz, so key 88 gives 880 Hz.
            tuning[k] = 440.0 * std::pow (2.0, (k - 69) / 19.0);
            filtered[k] = false;
            // One figure for the whole channel, so the result names the channel asked: 1005 is
            // channel 5.
            for (int c = 0; c < 16; ++c)
                channelTuning[c][k] = 1000.0 + c;
        }
        for (auto& m : multiChannel)
            m = false;
        lastChannel = -99;
        queries = 0;
        registered = 0;
        scaleName = "Fake 19-EDO";

        // Static, since the installed pointer has to stay valid after the constructor returns.
        static fenkmts::MasterLibrary library;
        library.registerClient = [] { ++registered; };
        library.deregisterClient = [] { --registered; };
        library.hasMaster = [] { return present; };
        library.shouldFilterNote = [] (char key, char channel)
        {
            lastChannel = channel;
            ++queries;
            return filtered[(int) key];
        };
        library.shouldFilterNoteMultiChannel = [] (char key, char channel)
        {
            lastChannel = channel;
            ++queries;
            // Key 0 is always filtered here but not by the entry above, which tells the two apart.
            return filtered[(int) key] || key == 0;
        };
        library.getTuning = [] () -> const double* { ++queries; return tuning; };
        library.getMultiChannelTuning = [] (char channel) -> const double*
        {
            ++queries;
            lastChannel = channel;
            return channelTuning[(int) channel];
        };
        library.useMultiChannelTuning = [] (char channel) { return multiChannel[(int) channel]; };
        library.getScaleName = [] { return scaleName; };
        fenkmts::installMasterLibrary (&library);
    }

    ~FakeMtsMaster() { fenkmts::installMasterLibrary (nullptr); }
};
} // namespace fenktest
