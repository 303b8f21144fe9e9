// The persistent key-value store: 32-bit int and float values under string
// keys, ints and floats kept apart per key, read with a default.
//
// Backed by SQLite in one file. Writes are buffered in memory and written by
// commit() in one transaction (the engine commits once per frame and at
// quit), so a crash loses at most the uncommitted frame and never leaves half
// a save. deleteAll() and the writes after it land in one transaction too.
// Keys and values always go through bound parameters.
//
// A file that is not a sound store (garbage, truncated, wrong schema) is moved
// aside (never deleted or overwritten), the newest backup is restored if there
// is one, else the store starts empty; recovery() says what happened, for the
// caller to tell the player in its own words. Each commit also stores a
// checksum of every value, so a value changed on disk is found at open and
// the file is treated as damaged.
// At each successful open a backup copy of the (good) file is kept beside it,
// and again whenever the owner calls backup().
//
// An open store holds the file for itself (a lock beside its real name and
// one on the file itself, released when the store is closed or the process
// dies): a second open of the same file, from this process or another and
// through any name (a symbolic or hard link), fails until then. The store
// works on the file's real name, links resolved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace eng {

// What open() found wrong with the save file and what it did about it.
struct StoreRecovery {
    enum class Cause {
        None,     // the file opened cleanly (or is new, with no backup beside it)
        Damaged,  // the file was not a sound store
        Missing,  // the file was gone but a backup was there
    };
    Cause cause = Cause::None;
    bool restored = false;   // the backup was put in its place; else the store starts empty
    std::string movedAside;  // where the damaged file (or a stray journal) went; may be set with Cause::None
    std::string reason;      // why the file (or the backup) could not be used

    bool happened() const { return cause != Cause::None; }
};

// One value as the store keeps it: an int's value or a float's 32 bits, so a
// float (NaN payloads and -0 included) is carried bit for bit.
struct StoreEntry {
    enum class Type : uint8_t { Int, Float };
    std::string key;
    Type type = Type::Int;
    int32_t bits = 0;
    bool operator==(const StoreEntry&) const = default;
};

class Store {
public:
    // Opens (creating folders and file as needed). Never fails for a bad file;
    // returns nullptr only if the path cannot be used at all, or another store
    // holds it (the error is logged).
    static std::unique_ptr<Store> open(const std::string& path, Log& log);
    // A store that lives in memory only (tests).
    static std::unique_ptr<Store> inMemory();
    // The default file of the application whose data folder is `folder`:
    // $XDG_DATA_HOME/<folder>/save.db, or ~/.local/share/<folder>/save.db.
    static std::string defaultPath(std::string_view folder);

    virtual ~Store() = default;
    virtual int getInt(std::string_view key, int def) const = 0;
    virtual float getFloat(std::string_view key, float def) const = 0;
    virtual bool hasInt(std::string_view key) const = 0;
    virtual bool hasFloat(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void deleteAll() = 0;
    // While held, setInt, setFloat and deleteAll change nothing; reads and
    // commit() go on as usual. For a save that must stay exactly as written
    // while the scene that would overwrite it is replaced.
    virtual void holdWrites(bool held) = 0;
    virtual bool writesHeld() const = 0;
    // Writes every buffered change in one transaction. Returns false when the
    // write failed (the first failure in a row is logged with its reason); the
    // changes stay buffered for the next commit.
    virtual bool commit() = 0;
    virtual bool dirty() const = 0;
    // The reason the last commit that had something to write failed; empty
    // when it succeeded.
    virtual const std::string& commitError() const = 0;
    // Replaces the backup with a copy of what is committed now, written aside,
    // checked and renamed into place. False (and logged) when it could not;
    // true and nothing done for a store without a file.
    virtual bool backup() = 0;
    // A float that is of use only finite: NaN or infinity, which only a
    // damaged or edited file holds, reads as `def`, with a warning in the log.
    float getFiniteFloat(std::string_view key, float def) const;
    // What open() had to mend; nothing happened for a clean open or a new file.
    virtual const StoreRecovery& recovery() const = 0;
    virtual const std::string& path() const = 0;
    // Every value held now (uncommitted writes included): the ints, then the
    // floats, each in key order.
    virtual std::vector<StoreEntry> entries() const = 0;
    // Replaces the whole content with `entries` in one transaction, written at
    // once. Uncommitted writes are dropped with the old content. False with
    // the reason in `err` when it cannot be written: then nothing changed,
    // neither in the file nor in what the store reads back.
    virtual bool replaceAll(const std::vector<StoreEntry>& entries, std::string& err) = 0;

private:
    virtual Log& log() const = 0;
};

}  // namespace eng
