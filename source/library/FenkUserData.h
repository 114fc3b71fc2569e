#pragma once

#include <juce_core/juce_core.h>

// Where the per-user data of both deliverables lives, and the one-time copy of
// an older installation's data (kept under Documents/Fenk) into it.
//
// The data root is <app-data>/TALVEN/Fenk, where <app-data> is the user's
// application-data folder (XDG_CONFIG_HOME, else ~/.config, on Linux). The
// processor's settings file sits one level above it, in the maker folder.
namespace FenkUserData
{
// Tallies of one migration walk.
struct CopyTallies
{
    int copied = 0;
    int skipped = 0;   // target already existed; never overwritten
    int failures = 0;
};

// The marker texts of a finished migration (written with CR LF line ends).
inline constexpr const char* markerFileName = ".migrated_from_documents";
inline constexpr const char* markerTextNoSource = "No Documents/Fenk folder found; nothing to copy.\n";
inline constexpr const char* markerTextSkipped = "Skipped: this folder already had Fenk presets/settings.\n";
inline constexpr const char* markerTextCopied = "Fenk data copied from Documents/Fenk (the old folder was left untouched).\n";

// The name of the named lock that keeps processes from migrating together.
inline constexpr const char* migrationLockName = "TALVEN_Fenk_migrate";
inline constexpr int migrationLockTimeoutMs = 3000;

// The data root. Worked out afresh on every call; never created here.
juce::File dataRoot();

// The user's application-data folder (the base of the data root and of the
// settings file). Falls back to ~/.config, then to the temp folder, when the
// system names none, so that no path is ever formed from an empty base.
juce::File applicationDataFolder();

// The old location, Documents/Fenk. Read, never changed.
juce::File legacyDocumentsFolder();

// Runs the migration at most once per process (the first call; later calls,
// also after a skipped or failed attempt, return at once). Message thread or
// any thread; reports nothing.
void ensureMigrated();

// True once ensureMigrated has been called in this process.
bool migrationWasAttempted() noexcept;

// Internal steps, exposed for tests that pass their own folders.
// Holds the process-wide mutex and the named lock (3000 ms limit) around
// migrateFromDocuments; returns false when the named lock was not acquired.
// Tests pass a lock name of their own so that runs cannot block each other.
bool migrateUnderLock (const juce::File& source, const juce::File& target,
                       const juce::String& lockName = migrationLockName);
void migrateFromDocuments (const juce::File& source, const juce::File& target);
void copyTree (const juce::File& source, const juce::File& target, CopyTallies& tallies);
bool folderHasUserData (const juce::File& folder);
} // namespace FenkUserData
