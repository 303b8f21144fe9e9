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
// is one, else the store starts empty; recoveryNote() says what happened.
// At each successful open a backup copy of the (good) file is kept beside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace eng {

class Store {
public:
    // Opens (creating folders and file as needed). Never fails for a bad file;
    // returns nullptr only if the path cannot be used at all (the error is logged).
    static std::unique_ptr<Store> open(const std::string& path, Log& log);
    // A store that lives in memory only (tests).
    static std::unique_ptr<Store> inMemory();
    // The default file: $XDG_DATA_HOME/idleshooter/save.db, or
    // ~/.local/share/idleshooter/save.db.
    static std::string defaultPath();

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
    // Writes every buffered change in one transaction. Returns false (and logs)
    // when the write failed; the changes stay buffered for the next commit.
    virtual bool commit() = 0;
    virtual bool dirty() const = 0;
    // Empty when the file opened cleanly; otherwise a short message for the
    // player saying the save was damaged and what was done about it.
    virtual const std::string& recoveryNote() const = 0;
    virtual const std::string& path() const = 0;
};

}  // namespace eng
