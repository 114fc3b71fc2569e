/*
 * Gives each client a tuning source and answers its note and frequency queries from that source's
 * function table. The source is chosen once, at registration: an installed table wins, otherwise
 * the system library is loaded on first need. Queries first ask whether a master is present and
 * return a neutral result if not. Single functions in a table may be null, so each is checked
 * before its call.
 */
#include "processor/FenkMtsClient.h"

#include <atomic>
#include <cmath>
#include <dlfcn.h>

namespace fenkmts
{
struct MTSClient
{
    // Not owned by the client. An installed table has to outlive the clients registered while it
    // was in place.
    const MasterLibrary* library = nullptr;
};

namespace
{
template <typename Fn>
void bind (void* handle, const char* name, Fn& target)
{
    // dlsym gives null for a symbol the library lacks, which is how optional functions come to be
    // null in the table.
    target = reinterpret_cast<Fn> (dlsym (handle, name));
}

// The system library, loaded once per process and never unloaded: masters
// and other clients in the process may still use it after we are gone.
struct SystemLibrary
{
    SystemLibrary()
    {
        handle = dlopen (systemLibraryPath, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        bind (handle, "MTS_RegisterClient", functions.registerClient);
        bind (handle, "MTS_DeregisterClient", functions.deregisterClient);
        bind (handle, "MTS_HasMaster", functions.hasMaster);
        bind (handle, "MTS_ShouldFilterNote", functions.shouldFilterNote);
        bind (handle, "MTS_ShouldFilterNoteMultiChannel", functions.shouldFilterNoteMultiChannel);
        bind (handle, "MTS_GetTuning", functions.getTuning);
        bind (handle, "MTS_GetMultiChannelTuning", functions.getMultiChannelTuning);
        bind (handle, "MTS_UseMultiChannelTuning", functions.useMultiChannelTuning);
        bind (handle, "MTS_GetScaleName", functions.getScaleName);

        // Without these two a library cannot tell us anything.
        usable = functions.hasMaster != nullptr && functions.getTuning != nullptr;
    }

    void* handle = nullptr;
    MasterLibrary functions;
    bool usable = false;
};

const MasterLibrary* systemLibrary()
{
    // The static is built on the first call, under the language's thread-safe initialisation. That
    // call does the dlopen, and a failed load is not tried again in this process.
    static const SystemLibrary library;
    return library.usable ? &library.functions : nullptr;
}

// The release store pairs with the acquire load at registration, so a client that sees the pointer
// also sees the fields written to the table before it was installed.
std::atomic<const MasterLibrary*> installedLibrary { nullptr };

const MasterLibrary* libraryOf (const MTSClient* client) noexcept
{
    return client != nullptr ? client->library : nullptr;
}

bool isChannel (int channel) noexcept { return channel >= 0 && channel <= 15; }

// True only for channels 0 to 15 for which the library reports a table of their own; any other
// channel number uses the common tuning.
bool usesChannelTable (const MasterLibrary& lib, int channel)
{
    return isChannel (channel) && lib.useMultiChannelTuning != nullptr
        && lib.getMultiChannelTuning != nullptr && lib.useMultiChannelTuning ((char) channel);
}

const double* tuningFor (const MasterLibrary& lib, int channel)
{
    // A library may claim a channel table yet return null for it; the common table is then used.
    if (usesChannelTable (lib, channel))
        if (const auto* table = lib.getMultiChannelTuning ((char) channel))
            return table;
    return lib.getTuning != nullptr ? lib.getTuning() : nullptr;
}

int clampKey (int key) noexcept { return key < 0 ? 0 : (key > 127 ? 127 : key); }
} // namespace

void installMasterLibrary (const MasterLibrary* library)
{
    installedLibrary.store (library, std::memory_order_release);
}

MTSClient* MTS_RegisterClient()
{
    auto* client = new MTSClient();
    const auto* installed = installedLibrary.load (std::memory_order_acquire);
    // Later installs affect only clients registered afterwards; this one keeps its table, so its
    // register and deregister calls reach the same library.
    client->library = installed != nullptr ? installed : systemLibrary();
    if (client->library != nullptr && client->library->registerClient != nullptr)
        client->library->registerClient();
    return client;
}

void MTS_DeregisterClient (MTSClient* client)
{
    if (client == nullptr)
        return;
    if (client->library != nullptr && client->library->deregisterClient != nullptr)
        client->library->deregisterClient();
    delete client;
}

// A true result also proves that the client and its library are non-null, which the queries below
// rely on when they dereference them.
bool MTS_HasMaster (const MTSClient* client)
{
    const auto* lib = libraryOf (client);
    return lib != nullptr && lib->hasMaster != nullptr && lib->hasMaster();
}

bool MTS_ShouldFilterNote (const MTSClient* client, int key, int channel)
{
    if (! MTS_HasMaster (client))
        return false;
    const auto& lib = *client->library;
    // Clamping comes before the narrowing to char, so key 130 is asked about as 127 instead of
    // wrapping.
    key = clampKey (key);
    if (isChannel (channel) && lib.shouldFilterNoteMultiChannel != nullptr && usesChannelTable (lib, channel))
        return lib.shouldFilterNoteMultiChannel ((char) key, (char) channel);
    return lib.shouldFilterNote != nullptr && lib.shouldFilterNote ((char) key, (char) channel);
}

double MTS_NoteToFrequency (const MTSClient* client, int key, int channel)
{
    if (! MTS_HasMaster (client))
        return 0.0;
    const auto* table = tuningFor (*client->library, channel);
    // 0.0 stands for no tuning available, so callers must test for it before using the result as a
    // pitch.
    return table != nullptr ? table[clampKey (key)] : 0.0;
}

int MTS_FrequencyToNote (const MTSClient* client, double hz, int channel)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (! MTS_HasMaster (client) || ! (hz > 0.0) || ! std::isfinite (hz))
        return -1;
    const auto* table = tuningFor (*client->library, channel);
    if (table == nullptr)
        return -1;

    // Distances are measured in octaves, not hertz. Between keys at 100 and 200 Hz, 145 Hz is 0.54
    // octaves from the first and 0.46 from the second, so the second wins although it is further
    // away in hertz.
    const double target = std::log2 (hz);
    int best = -1;
    double bestDistance = 0.0;
    for (int k = 0; k < 128; ++k)
    {
        const double f = table[k];
        // Keys the master filters out are skipped as well, so the result is a playable key, or -1
        // when none remains.
        if (! (f > 0.0) || ! std::isfinite (f) || MTS_ShouldFilterNote (client, k, channel))
            continue;
        const double distance = std::abs (std::log2 (f) - target);
        // The strict comparison keeps the lowest key when several are equally near.
        if (best < 0 || distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

const char* MTS_GetScaleName (const MTSClient* client)
{
    if (! MTS_HasMaster (client))
        return nullptr;
    const auto& lib = *client->library;
    // The library's pointer is handed on without a copy, and null means no master or no name
    // function.
    return lib.getScaleName != nullptr ? lib.getScaleName() : nullptr;
}
} // namespace fenkmts
