#pragma once

// Our own client of the MTS-ESP tuning service.
//
// An MTS-ESP master (a tuning plug-in or program) publishes a 128-key tuning
// through a shared library that it and every client load. The client side
// here loads that library at run time, once per process, from its fixed
// system location and only from there (never from a path that a state,
// preset or file names). Without the library, or without a running master,
// every client still gets a handle and MTS_HasMaster answers false.
//
// The calls live in the namespace fenkmts, so a host that also exports
// global functions of the same names can never be confused with ours.
//
// Threads: register and deregister on the message thread; every other call
// is lock-free and allocation-free, safe on the audio thread.
namespace fenkmts
{
// What a master library offers, as plain function pointers. Any entry may be
// null when the library lacks it. The multi-channel entries are optional.
struct MasterLibrary
{
    void (*registerClient)() = nullptr;
    void (*deregisterClient)() = nullptr;
    bool (*hasMaster)() = nullptr;
    bool (*shouldFilterNote) (char key, char channel) = nullptr;
    bool (*shouldFilterNoteMultiChannel) (char key, char channel) = nullptr;
    const double* (*getTuning)() = nullptr; // 128 frequencies in Hz
    const double* (*getMultiChannelTuning) (char channel) = nullptr;
    bool (*useMultiChannelTuning) (char channel) = nullptr;
    const char* (*getScaleName)() = nullptr;
};

// Where the system library is looked for, and nowhere else.
constexpr const char* systemLibraryPath = "/usr/local/lib/libMTS.so";

// Replaces the library that clients registered from now on talk to; null
// goes back to the system library (loaded on first use). For hosts of an
// in-process master and for tests. Message thread; the library must outlive
// every client registered with it.
void installMasterLibrary (const MasterLibrary* library);

struct MTSClient;

// Always returns a handle (never null), with or without a library.
MTSClient* MTS_RegisterClient();
// Calls into the library only when one is loaded; frees the handle.
void MTS_DeregisterClient (MTSClient* client);

bool MTS_HasMaster (const MTSClient* client);
// key 0..127; channel 0..15, or -1 for no channel.
bool MTS_ShouldFilterNote (const MTSClient* client, int key, int channel);
// Hz; 0 when no master or the master gave no tuning.
double MTS_NoteToFrequency (const MTSClient* client, int key, int channel);
// The master's key nearest to the frequency (log distance, lower key on a
// tie, filtered keys skipped), or -1 when it has none.
int MTS_FrequencyToNote (const MTSClient* client, double hz, int channel);
// The master's scale name; null when no master or no name.
const char* MTS_GetScaleName (const MTSClient* client);
} // namespace fenkmts
