// The persistent key-value store on SQLite. See Store.h for the contract.
//
// File layout beside the save file <path>:
//   <path>              the store (WAL mode, synchronous=NORMAL), with SQLite's
//                       own <path>-wal / <path>-shm while it is open
//   <path>.lock         held (flock) by the open store, with <path> itself; holds
//                       its process id. <path> is the real name, links resolved
//   <path>.bak          a checked copy of the last file that opened cleanly, or
//                       of what was committed at the owner's last backup()
//   <path>.corrupt-<N>  damaged files moved aside (with their -wal/-journal)
//   <path>.new, <path>.restore, <path>.bak.tmp
//                       temporary names, only ever renamed into place; what an
//                       interrupted write left under them is removed at open
//
// Schema (version 2, PRAGMA user_version = 2, PRAGMA application_id = 'IDLE'):
//   kv(key TEXT, type INTEGER, value INTEGER, PRIMARY KEY(key, type)) WITHOUT ROWID
// type 0 holds an int, type 1 a float stored as its 32 bits (as a signed
// 32-bit integer), so every float, NaN payloads and -0 included, reads back
// bit for bit. One row of type 2, key "checksum", holds the checksum of all
// the others, written in every commit. Version 1 (without it) is read as it
// is and gets the checksum at open.
//
// The whole store is read into memory at open (a save is small); reads are
// served from there, writes change it at once and remember which keys are
// pending; commit() writes the pending keys (and a pending deleteAll) in one
// transaction.
#include "platform/store/Store.h"

#include "platform/core/UserFolders.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Numbers.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 2;
constexpr int kUncheckedVersion = 1;  // the same table without the checksum row
constexpr int kApplicationId = 0x49444C45;  // "IDLE"
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key TEXT NOT NULL, type INTEGER NOT NULL, value INTEGER NOT NULL, "
    "PRIMARY KEY(key, type)) WITHOUT ROWID";
constexpr int kBusyTimeoutMs = 100;
constexpr const char* kSidecars[] = {"-wal", "-journal", "-shm"};

enum Type { kInt = 0, kFloat = 1, kOwn = 2 };
constexpr const char* kChecksumKey = "checksum";

using Map = std::map<std::string, int32_t, std::less<>>;
using KeySet = std::set<std::string, std::less<>>;

struct Maps {
    Map values[2];
    long long version = kSchemaVersion;
};

// FNV-1a over every row (type, key length, key, value) in key order: cheap
// for a save's few hundred values, and any changed byte changes it.
int64_t checksum(const Maps& m) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 0x100000001b3ull;
        }
    };
    for (int t : {kInt, kFloat}) {
        for (const auto& [key, value] : m.values[t]) {
            const uint32_t head[2] = {static_cast<uint32_t>(t), static_cast<uint32_t>(key.size())};
            mix(head, sizeof head);
            mix(key.data(), key.size());
            mix(&value, sizeof value);
        }
    }
    return static_cast<int64_t>(h);
}

enum class Status { Ok, Corrupt, Unusable };

struct Check {
    Status status = Status::Ok;
    std::string reason;
};

// Errors that say something about the environment (locks, permissions, memory,
// disk space) rather than about the file's content: such a file is not moved
// aside.
bool environmental(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_AUTH:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
        return true;
    case SQLITE_IOERR:
        // A failing read of the content counts as damage; lock, shared-memory
        // and other I/O failures do not.
        return rc != SQLITE_IOERR_READ && rc != SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}

// The system's reason behind an SQLite error, where it keeps one: it is set
// only by failed I/O, opens and full disks, so any other code has none.
int systemErrno(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN && primary != SQLITE_FULL)) return 0;
    return sqlite3_system_errno(db);
}

// A write that failed for want of space: SQLite's own "full", or an I/O
// error (growing the journal or its index) the system put down to space.
bool outOfSpace(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL) return true;
    const int e = systemErrno(db, rc);
    return e == ENOSPC || e == EDQUOT;
}

enum class Access { Read, Write };

// What went wrong, in plain words where the player can act on it (space,
// permissions), else in SQLite's own with its code.
std::string sqliteError(sqlite3* db, int rc, Access access = Access::Write) {
    if (outOfSpace(db, rc)) return "the disk is full";
    const int e = systemErrno(db, rc);
    if (e == EACCES || e == EPERM || (rc & 0xff) == SQLITE_PERM)
        return access == Access::Read ? "no permission to read" : "no permission to write";
    if (e == EROFS) return "the disk is read-only";
    std::string s = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    s += " (code " + std::to_string(rc) + ")";
    return s;
}

Check failure(sqlite3* db, int rc, const std::string& what) {
    return {environmental(rc) ? Status::Unusable : Status::Corrupt, what + ": " + sqliteError(db, rc, Access::Read)};
}

// Why this process may not write `path`, a folder or a file, in words; empty
// when it may (or the reason is none of these).
std::string writeRefusal(const std::string& path, bool folder) {
    if (::access(path.c_str(), W_OK) == 0) return {};
    const std::string what = folder ? "the save folder " : "the save file ";
    if (errno == EROFS) return what + path + " is read-only";
    if (errno == EACCES || errno == EPERM) return std::string("no permission to write ") + (folder ? "in " : "") + what + path;
    return {};
}

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool fsyncFile(const std::string& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int r = ::fsync(fd);
    ::close(fd);
    return r == 0;
}

void fsyncParent(const std::string& p) {
    fs::path parent = fs::path(p).parent_path();
    std::string dir = parent.empty() ? "." : parent.string();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string errnoText() { return std::strerror(errno); }

// rename() that fails with EEXIST instead of replacing an existing target.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str());
    if (errno == EEXIST) return -1;
    if (exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// The name `path` stands for with every symbolic link resolved, or `path`
// itself when it has none (so a name given relative stays so).
std::string realName(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec || real.empty()) return path;
    const fs::path plain = fs::absolute(path, ec).lexically_normal();
    return !ec && plain == real ? path : real.string();
}

// Removes one of our own temporary files (and SQLite's files beside it).
void removeTemp(const std::string& p) {
    ::unlink(p.c_str());
    for (const char* s : kSidecars) ::unlink((p + s).c_str());
}

// Moves <path> and its SQLite sidecar files (whichever exist) to the first
// free <path>.corrupt-<N>. Returns the new name of <path> (or of the first
// sidecar moved when <path> itself is absent), or "" with err set.
std::string moveAside(const std::string& path, std::string& err) {
    for (int n = 1; n < 1000000; ++n) {
        std::string aside = path + ".corrupt-" + std::to_string(n);
        bool taken = exists(aside);
        for (const char* s : kSidecars) taken = taken || exists(aside + s);
        if (taken) continue;
        std::string moved;
        if (exists(path)) {
            if (renameNoReplace(path, aside) != 0) {
                if (errno == EEXIST) continue;
                err = "cannot rename " + path + " to " + aside + ": " + errnoText();
                return "";
            }
            moved = aside;
        }
        for (const char* s : kSidecars) {
            if (!exists(path + s)) continue;
            if (renameNoReplace(path + s, aside + s) != 0) {
                // A -shm file is rebuilt by SQLite and may stay; a stale -wal
                // or -journal must not meet another database under <path>.
                if (std::string(s) == "-shm") continue;
                err = "cannot rename " + path + s + " to " + aside + s + ": " + errnoText();
                return "";
            }
            if (moved.empty()) moved = aside + s;
        }
        fsyncParent(path);
        if (moved.empty()) err = "nothing to move";
        return moved;
    }
    err = "no free name " + path + ".corrupt-<N>";
    return "";
}

// Copies a file to `to` (replacing it) and flushes it to disk.
bool copyFile(const std::string& from, const std::string& to, std::string& err) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        err = "cannot read " + from + ": " + errnoText();
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        err = "cannot write " + to + ": " + errnoText();
        ::close(in);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = "cannot read " + from + ": " + errnoText();
            ok = false;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = "cannot write " + to + ": " + errnoText();
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok && ::fsync(out) != 0) {
        err = "cannot flush " + to + ": " + errnoText();
        ok = false;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        err = "cannot write " + to + ": " + errnoText();
        ok = false;
    }
    return ok;
}

// Runs SQL without results (no user data in it).
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a statement returning one row with one column; text result.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

int queryInt(sqlite3* db, const char* sql, long long& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    out = 0;
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(st, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

void hardenConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// Checks that the connection holds a sound store of our schema and reads it.
Check validateAndLoad(sqlite3* db, Maps& out) {
    std::string text;
    int rc = queryText(db, "PRAGMA integrity_check", text);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot read it");
    if (text != "ok") return {Status::Corrupt, "integrity check failed: " + text};

    long long appId = 0, version = 0, objects = 0;
    if ((rc = queryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = queryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
        return failure(db, rc, "cannot read its schema");
    if (objects == 0 && appId == 0 && version == 0)
        return {Status::Corrupt, "it is an empty database without the store's schema"};
    if (appId != kApplicationId)
        return {Status::Corrupt, "wrong schema: application_id is " + std::to_string(appId) + ", not the store's"};
    if (version != kSchemaVersion && version != kUncheckedVersion)
        return {Status::Corrupt, "wrong schema: version " + std::to_string(version) + ", expected " +
                                     std::to_string(kSchemaVersion)};
    std::string sql;
    if ((rc = queryText(db, "SELECT sql FROM sqlite_schema WHERE type='table' AND name='kv'", sql)) != SQLITE_OK)
        return failure(db, rc, "cannot read its schema");
    if (objects != 1 || sql != kCreateTable) return {Status::Corrupt, "wrong schema: not the store's kv table"};

    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot read it");
    Maps maps;
    maps.version = version;
    Check result;
    bool summed = false;
    long long sum = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        long long type = sqlite3_column_int64(st, 1);
        long long value = sqlite3_column_int64(st, 2);
        const unsigned char* k = sqlite3_column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        bool typed = sqlite3_column_type(st, 0) == SQLITE_TEXT && sqlite3_column_type(st, 1) == SQLITE_INTEGER &&
                     sqlite3_column_type(st, 2) == SQLITE_INTEGER;
        if (typed && type == kOwn && key == kChecksumKey && version == kSchemaVersion) {
            summed = true;
            sum = value;
            continue;
        }
        if (!typed || (type != kInt && type != kFloat) || value < INT32_MIN || value > INT32_MAX) {
            result = {Status::Corrupt, "a row of the kv table holds values the store never writes"};
            break;
        }
        maps.values[type][std::move(key)] = static_cast<int32_t>(value);
    }
    if (result.status == Status::Ok && rc != SQLITE_DONE) result = failure(db, rc, "cannot read it");
    sqlite3_finalize(st);
    if (result.status == Status::Ok && version == kSchemaVersion) {
        if (!summed) result = {Status::Corrupt, "its checksum is missing"};
        else if (sum != checksum(maps))
            result = {Status::Corrupt, "its values do not match their checksum (changed on disk)"};
    }
    if (result.status == Status::Ok) out = std::move(maps);
    return result;
}

// Opens an existing file and checks it. On success the connection is handed
// to *keep (when keep is given) or closed.
Check inspect(const std::string& file, sqlite3** keep, Maps& out) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        Check c = failure(db, rc, "cannot open it");
        sqlite3_close_v2(db);
        return c;
    }
    hardenConnection(db);
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        std::string why = writeRefusal(file, false);
        return {Status::Unusable, why.empty() ? "the save file is read-only" : why};
    }
    Check c = validateAndLoad(db, out);
    if (c.status == Status::Ok && keep) {
        *keep = db;
    } else {
        sqlite3_close_v2(db);
    }
    return c;
}

// Writes the schema (and the checksum of no values) into a new, empty
// database connection.
int createSchema(sqlite3* db) {
    int rc = exec(db, "BEGIN");
    if (rc == SQLITE_OK) rc = exec(db, kCreateTable);
    if (rc == SQLITE_OK)
        rc = exec(db, ("INSERT INTO kv(key, type, value) VALUES ('" + std::string(kChecksumKey) + "', " +
                       std::to_string(kOwn) + ", " + std::to_string(checksum(Maps{})) + ")")
                          .c_str());
    if (rc == SQLITE_OK) rc = exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    if (rc == SQLITE_OK) rc = exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    else exec(db, "ROLLBACK");
    return rc;
}

// Moves a finished temporary file into place, flushed first so a crash
// leaves either the old file or the whole new one; the temporary goes on failure.
bool publish(const std::string& tmp, const std::string& dest, std::string& err) {
    if (!fsyncFile(tmp) || ::rename(tmp.c_str(), dest.c_str()) != 0) {
        err = "cannot move " + tmp + " to " + dest + ": " + errnoText();
        removeTemp(tmp);
        return false;
    }
    fsyncParent(dest);
    return true;
}

// Creates an empty store at `path`: built under a temporary name, then renamed
// into place, so a crash never leaves a half-made file under `path`.
bool createFresh(const std::string& path, std::string& err) {
    std::string tmp = path + ".new";
    removeTemp(tmp);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        hardenConnection(db);
        rc = createSchema(db);
    }
    if (rc != SQLITE_OK) err = "cannot create " + tmp + ": " + sqliteError(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        removeTemp(tmp);
        return false;
    }
    return publish(tmp, path, err);
}

// Copies the backup into place under `path` if it is a sound store. A damaged
// backup is moved aside. `why` says why nothing was restored.
bool restoreBackup(const std::string& path, const std::string& bak, std::string& why) {
    if (!exists(bak)) {
        why = "there is no backup";
        return false;
    }
    std::string tmp = path + ".restore";
    removeTemp(tmp);
    if (!copyFile(bak, tmp, why)) {
        removeTemp(tmp);
        return false;
    }
    Maps ignored;
    Check c = inspect(tmp, nullptr, ignored);
    if (c.status != Status::Ok) {
        removeTemp(tmp);
        why = "the backup " + bak + " is not usable either (" + c.reason + ")";
        if (c.status == Status::Corrupt) {
            std::string err;
            std::string aside = moveAside(bak, err);
            if (!aside.empty()) {
                why += "; it was moved aside to " + aside;
            } else {
                why += "; it could not be moved aside: " + err;
            }
        }
        return false;
    }
    for (const char* s : kSidecars) ::unlink((tmp + s).c_str());  // left by the check, if any
    return publish(tmp, path, why);
}

// Writes a consistent copy of the open store (WAL content included) to `bak`:
// VACUUM INTO a temporary name, check it as open() would, flush, rename. A
// copy that fails the check (the file changed under the store) leaves the
// old backup in place.
bool writeBackup(sqlite3* db, const std::string& bak, std::string& err) {
    std::string tmp = bak + ".tmp";
    removeTemp(tmp);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, tmp.c_str(), static_cast<int>(tmp.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) err = "cannot write " + tmp + ": " + sqliteError(db, rc);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        removeTemp(tmp);
        return false;
    }
    Maps ignored;
    if (Check c = inspect(tmp, nullptr, ignored); c.status != Status::Ok) {
        err = "the copy " + tmp + " is not sound (" + c.reason + "); the old backup stays";
        removeTemp(tmp);
        return false;
    }
    for (const char* s : kSidecars) ::unlink((tmp + s).c_str());  // left by the check, if any
    return publish(tmp, bak, err);
}

// The lock that keeps one store at a time on a file, whatever name reaches
// it: <path>.lock beside the file's real name (symbolic links resolved),
// flock()ed for as long as the store is open and holding the owner's process
// id for the message of the next comer, and a flock() on the save file itself,
// which a hard link shares. The kernel drops both when the process dies.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // The save file's descriptor is closed only after SQLite's own: closing
    // any descriptor of a file drops the POSIX locks SQLite holds on it.
    ~FileLock() {
        if (fileFd_ >= 0) ::close(fileFd_);
        if (fd_ >= 0) ::close(fd_);
    }

    // False with `err` set when the file is held or the lock cannot be made.
    bool take(const std::string& path, std::string& err) {
        const std::string name = path + ".lock";
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            const int made = errno;
            fs::path parent = fs::path(path).parent_path();
            std::string dir = parent.empty() ? "." : parent.string();
            err = writeRefusal(dir, true);
            if (err.empty()) {
                errno = made;
                err = "cannot make the lock " + name + ": " + errnoText();
            }
            return false;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                char buf[32] = {};
                ssize_t n = ::pread(fd_, buf, sizeof buf - 1, 0);
                long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
                err = "the save file " + path + " is in use by another game" +
                      (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string());
            } else {
                err = "cannot lock " + name + ": " + errnoText();
            }
            return false;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
            // Only the message of a second game loses its process id.
        }
        return true;
    }

    // Holds the save file now under `path` (again after it was replaced).
    // False with `err` set when another store holds it through another name.
    bool holdFile(const std::string& path, std::string& err) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            err = errno == EACCES ? "no permission to read the save file " + path
                                  : "cannot open the save file " + path + ": " + errnoText();
            return false;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            err = "cannot use the save file " + path + ": it is not a regular file";
            ::close(fd);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno == EWOULDBLOCK ? "the save file " + path + " is in use by another game (under another name)"
                                       : "cannot lock " + path + ": " + errnoText();
            ::close(fd);
            return false;
        }
        if (fileFd_ >= 0) ::close(fileFd_);
        fileFd_ = fd;
        return true;
    }

private:
    int fd_ = -1;
    int fileFd_ = -1;
};

class SqliteStore final : public Store {
public:
    SqliteStore(sqlite3* db, Log* log, std::unique_ptr<Log> ownLog, std::string path, StoreRecovery recovery,
                Maps maps, std::unique_ptr<FileLock> lock)
        : db_(db), log_(log), ownLog_(std::move(ownLog)), path_(std::move(path)), recovery_(std::move(recovery)),
          maps_(std::move(maps)), lock_(std::move(lock)) {
        upgrade_ = maps_.version != kSchemaVersion;
    }

    // The connection closes before the lock goes with lock_.
    ~SqliteStore() override {
        for (sqlite3_stmt* st : {begin_, commit_, rollback_, deleteAll_, upsert_}) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    // Sets the journal mode and prepares the statements. Returns "" or an error.
    std::string prepare(bool wal) {
        if (wal) {
            std::string mode;
            int rc = queryText(db_, "PRAGMA journal_mode = WAL", mode);
            if (rc != SQLITE_OK) return "cannot set the journal mode: " + sqliteError(db_, rc);
            // Without WAL (a file system without shared memory) the rollback
            // journal is used; FULL keeps it safe there.
            rc = exec(db_, mode == "wal" ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
            if (rc != SQLITE_OK) return "cannot set synchronous: " + sqliteError(db_, rc);
        }
        struct {
            sqlite3_stmt** st;
            const char* sql;
        } stmts[] = {
            {&begin_, "BEGIN IMMEDIATE"},
            {&commit_, "COMMIT"},
            {&rollback_, "ROLLBACK"},
            {&deleteAll_, "DELETE FROM kv"},
            {&upsert_, "INSERT OR REPLACE INTO kv(key, type, value) VALUES (?1, ?2, ?3)"},
        };
        for (auto& s : stmts) {
            int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
            if (rc != SQLITE_OK) return std::string("cannot prepare ") + s.sql + ": " + sqliteError(db_, rc);
        }
        return "";
    }

    int getInt(std::string_view key, int def) const override {
        auto it = maps_.values[kInt].find(key);
        return it == maps_.values[kInt].end() ? def : it->second;
    }
    float getFloat(std::string_view key, float def) const override {
        auto it = maps_.values[kFloat].find(key);
        return it == maps_.values[kFloat].end() ? def : std::bit_cast<float>(it->second);
    }
    bool hasInt(std::string_view key) const override { return maps_.values[kInt].count(key) != 0; }
    bool hasFloat(std::string_view key) const override { return maps_.values[kFloat].count(key) != 0; }
    void setInt(std::string_view key, int value) override { set(kInt, key, static_cast<int32_t>(value)); }
    void setFloat(std::string_view key, float value) override { set(kFloat, key, std::bit_cast<int32_t>(value)); }
    void holdWrites(bool held) override { held_ = held; }
    bool writesHeld() const override { return held_; }

    void deleteAll() override {
        if (held_) return;
        for (int t : {kInt, kFloat}) {
            maps_.values[t].clear();
            pending_[t].clear();
        }
        pendingDeleteAll_ = true;
    }

    bool commit() override {
        if (!dirty()) return true;
        // While saving fails each frame's retry must not stall the frame.
        sqlite3_busy_timeout(db_, commitError_.empty() ? kBusyTimeoutMs : 0);
        std::string err;
        if (!writeWithRoom([this](std::string& e) { return write(e); }, err)) {
            // Said once when saving stops working, not every frame.
            if (commitError_.empty())
                log_->error("store: cannot save to " + path_ + " (" + err + "); the changes are kept for the next try");
            commitError_ = err;
            return false;
        }
        wrote();
        return true;
    }

    // After a write that took everything pending: nothing is left to write.
    void wrote() {
        if (!commitError_.empty()) log_->warning("store: saving to " + path_ + " works again");
        commitError_.clear();
        upgrade_ = false;
        pendingDeleteAll_ = false;
        pending_[kInt].clear();
        pending_[kFloat].clear();
    }

    std::vector<StoreEntry> entries() const override {
        std::vector<StoreEntry> out;
        for (int t : {kInt, kFloat})
            for (const auto& [key, bits] : maps_.values[t])
                out.push_back({key, t == kInt ? StoreEntry::Type::Int : StoreEntry::Type::Float, bits});
        return out;
    }

    bool replaceAll(const std::vector<StoreEntry>& entries, std::string& err) override {
        Maps next = maps_;  // the version and anything else the maps carry besides the values
        for (int t : {kInt, kFloat}) next.values[t].clear();
        for (const StoreEntry& e : entries) next.values[e.type == StoreEntry::Type::Int ? kInt : kFloat][e.key] = e.bits;
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        auto attempt = [&](std::string& e) {
            bool ok = beginWrite(e) && step(deleteAll_, &e);
            for (int t : {kInt, kFloat})
                for (auto it = next.values[t].begin(); ok && it != next.values[t].end(); ++it)
                    ok = upsert(it->first, t, it->second, e);
            return ok && finishWrite(next, e);
        };
        if (!writeWithRoom(attempt, err)) return false;
        maps_ = std::move(next);
        wrote();
        return true;
    }

    bool dirty() const override {
        return upgrade_ || pendingDeleteAll_ || !pending_[kInt].empty() || !pending_[kFloat].empty();
    }
    const std::string& commitError() const override { return commitError_; }

    bool backup() override {
        if (!lock_) return true;  // in memory
        std::string err;
        if (!writeBackup(db_, path_ + ".bak", err)) {
            log_->error("store: cannot write the backup of " + path_ + ": " + err);
            return false;
        }
        return true;
    }

    const StoreRecovery& recovery() const override { return recovery_; }
    const std::string& path() const override { return path_; }

private:
    Log& log() const override { return *log_; }

    void set(int type, std::string_view key, int32_t value) {
        if (held_) return;
        Map& m = maps_.values[type];
        auto it = m.find(key);
        if (it != m.end()) {
            if (it->second == value) return;  // unchanged (floats compared bit for bit)
            it->second = value;
        } else {
            m.emplace(std::string(key), value);
        }
        if (!pending_[type].count(key)) pending_[type].emplace(key);
    }

    // Steps a statement to completion; on failure fills err.
    bool step(sqlite3_stmt* st, std::string* err) {
        int rc = sqlite3_step(st);
        bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok) {
            lastRc_ = rc;
            if (err) *err = sqliteError(db_, rc);
        }
        sqlite3_reset(st);
        return ok;
    }

    // One write transaction, rolled back when it fails. When it failed for
    // space the write-ahead log may be what filled the disk: once its frames
    // are in the file it can go, and the write is tried once more.
    template <class Attempt>
    bool writeWithRoom(const Attempt& attempt, std::string& err) {
        bool ok = attempt(err);
        if (!ok) {
            if (!sqlite3_get_autocommit(db_)) step(rollback_, nullptr);
            if (outOfSpace(db_, lastRc_)) {
                short_ = true;
                if (shrinkJournal()) {
                    ok = attempt(err);
                    if (!ok && !sqlite3_get_autocommit(db_)) step(rollback_, nullptr);
                }
            }
        }
        // Once space has run out the log is emptied after every write: grown
        // again, it could take the room the file needs to take its pages, and
        // then neither could shrink.
        if (ok && short_) shrinkJournal();
        return ok;
    }

    // Copies what the write-ahead log holds into the file and empties the
    // log, giving its space back. False when it could not (the file itself
    // may need room to take the pages); then nothing committed is lost.
    bool shrinkJournal() {
        int logFrames = -1, copied = -1;
        const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
        return rc == SQLITE_OK;
    }

    bool upsert(std::string_view key, int type, int64_t value, std::string& err) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, type);
        sqlite3_bind_int64(upsert_, 3, value);
        bool ok = step(upsert_, &err);
        sqlite3_clear_bindings(upsert_);
        return ok;
    }

    // The pending rows and the checksum of all of them, which the maps hold
    // as the file will once this commits.
    bool write(std::string& err) {
        if (!beginWrite(err)) return false;
        if (pendingDeleteAll_ && !step(deleteAll_, &err)) return false;
        for (int t : {kInt, kFloat}) {
            for (const std::string& key : pending_[t]) {
                auto it = maps_.values[t].find(key);
                if (it == maps_.values[t].end()) continue;  // cannot happen: no single-key delete
                if (!upsert(key, t, it->second, err)) return false;
            }
        }
        return finishWrite(maps_, err);
    }

    // The start of every write: the transaction, and the version of a file
    // that gets its checksum now.
    bool beginWrite(std::string& err) {
        if (!step(begin_, &err)) return false;
        if (upgrade_) {
            int rc = exec(db_, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            if (rc != SQLITE_OK) {
                lastRc_ = rc;
                err = sqliteError(db_, rc);
                return false;
            }
        }
        return true;
    }

    // The end of every write: the checksum of `m`, what the file holds once it commits.
    bool finishWrite(const Maps& m, std::string& err) {
        return upsert(kChecksumKey, kOwn, checksum(m), err) && step(commit_, &err);
    }

    sqlite3* db_;
    Log* log_;
    std::unique_ptr<Log> ownLog_;
    std::string path_;
    StoreRecovery recovery_;
    Maps maps_;
    std::unique_ptr<FileLock> lock_;  // none in memory
    KeySet pending_[2];
    bool pendingDeleteAll_ = false;
    bool held_ = false;
    bool upgrade_ = false;  // a version 1 file gets its checksum at the next commit
    std::string commitError_;
    int lastRc_ = SQLITE_OK;  // the code of the last failed step
    bool short_ = false;      // space ran out on this run
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> Store::open(const std::string& given, Log& log) {
    if (given.empty()) {
        log.error("store: no save file path given");
        return nullptr;
    }
    std::error_code ec;
    if (fs::path folder = fs::path(given).parent_path(); !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec)) {
            log.error("store: cannot create the folder " + folder.string() + " for the save file" +
                      (ec ? ": " + ec.message() : ""));
            return nullptr;
        }
    }
    // The store works on the file's real name, so the lock, the journal and
    // the backups are the same whichever name led here.
    const std::string path = realName(given);
    const fs::path parent = fs::path(path).parent_path();
    bool present = exists(path);
    if (present && !fs::is_regular_file(path, ec)) {
        log.error("store: cannot use the save file " + path + ": it is not a regular file");
        return nullptr;
    }
    // The store writes beside the file (its journal, the lock, the backup): a
    // folder it cannot read or write is said plainly, not in SQLite's words.
    const std::string dir = parent.empty() ? "." : parent.string();
    if (::access(dir.c_str(), R_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        log.error("store: no permission to read the save folder " + dir);
        return nullptr;
    }
    if (std::string why = writeRefusal(dir, true); !why.empty()) {
        log.error("store: " + why);
        return nullptr;
    }
    if (present) {
        if (::access(path.c_str(), R_OK) != 0 && (errno == EACCES || errno == EPERM)) {
            log.error("store: no permission to read the save file " + path);
            return nullptr;
        }
        if (std::string why = writeRefusal(path, false); !why.empty()) {
            log.error("store: " + why);
            return nullptr;
        }
    }
    // Taken before the file is read: a second game must not see it half mended.
    auto lock = std::make_unique<FileLock>();
    if (std::string err; !lock->take(path, err) || (present && !lock->holdFile(path, err))) {
        log.error("store: " + err);
        return nullptr;
    }

    const std::string bak = path + ".bak";
    // What an interrupted write or restore left is never used: the file and
    // its backup are whole, or the backup comes back below.
    for (const std::string& left : {path + ".new", path + ".restore", bak + ".tmp"}) {
        const bool was = exists(left);
        removeTemp(left);  // its journal too, even alone
        if (was) log.info("store: removed " + left + ", left by an interrupted write");
    }
    StoreRecovery recovery;
    sqlite3* db = nullptr;
    Maps maps;
    bool cleanOpen = false;

    if (present) {
        Check c = inspect(path, &db, maps);
        if (c.status == Status::Unusable) {
            log.error("store: cannot use the save file " + path + ": " + c.reason);
            return nullptr;
        }
        if (c.status == Status::Ok) {
            cleanOpen = true;
        } else {
            std::string err;
            std::string aside = moveAside(path, err);
            if (aside.empty()) {
                log.error("store: the save file " + path + " is damaged (" + c.reason +
                          ") and could not be moved aside (" + err + "); not using it");
                return nullptr;
            }
            std::string what = "store: the save file " + path + " is damaged (" + c.reason +
                               "); it was moved aside to " + aside;
            recovery.cause = StoreRecovery::Cause::Damaged;
            recovery.movedAside = aside;
            recovery.reason = c.reason;
            std::string why;
            if (restoreBackup(path, bak, why)) {
                log.error(what + " and the backup " + bak + " was restored");
                recovery.restored = true;
            } else if (!createFresh(path, err)) {
                log.error(what + "; " + why + ", and a new one cannot be made: " + err);
                return nullptr;
            } else {
                log.error(what + "; " + why + ", so the store starts empty");
            }
        }
    } else {
        // A journal without its database must not meet a new one under this name.
        if (exists(path + "-wal") || exists(path + "-journal")) {
            std::string err;
            std::string aside = moveAside(path, err);
            if (aside.empty()) {
                log.error("store: a stray journal of the missing save file " + path + " could not be moved aside (" +
                          err + ")");
                return nullptr;
            }
            log.error("store: the save file " + path + " is missing but its journal was there; moved it aside to " +
                      aside);
            recovery.movedAside = aside;
        }
        std::string why;
        if (exists(bak)) {
            recovery.cause = StoreRecovery::Cause::Missing;
            if (restoreBackup(path, bak, why)) {
                log.error("store: the save file " + path + " is missing; the backup " + bak + " was restored");
                recovery.restored = true;
            } else {
                recovery.reason = why;
            }
        }
        if (!exists(path)) {
            std::string err;
            if (!createFresh(path, err)) {
                log.error("store: " + (recovery.happened() ? "the save file " + path + " is missing and " + why + "; " : std::string()) + err);
                return nullptr;
            }
            if (recovery.happened())
                log.error("store: the save file " + path + " is missing and " + why + ", so the store starts empty");
            else
                log.info("store: created a new save file " + path);
        }
    }

    if (!db) {
        // A file put in place since (restored or new) is held in its turn.
        if (std::string err; !lock->holdFile(path, err)) {
            log.error("store: " + err);
            return nullptr;
        }
        Check c = inspect(path, &db, maps);
        if (c.status != Status::Ok) {
            log.error("store: cannot use the save file " + path + ": " + c.reason);
            return nullptr;
        }
    }
    auto store =
        std::make_unique<SqliteStore>(db, &log, nullptr, path, std::move(recovery), std::move(maps), std::move(lock));
    if (std::string err = store->prepare(true); !err.empty()) {
        log.error("store: cannot use the save file " + path + ": " + err);
        return nullptr;
    }
    store->commit();  // an older file gets its checksum; a failure is logged and retried
    if (cleanOpen) store->backup();
    return store;
}

std::unique_ptr<Store> Store::inMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    hardenConnection(db);
    if (createSchema(db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto ownLog = std::make_unique<Log>();
    Log* log = ownLog.get();
    auto store =
        std::make_unique<SqliteStore>(db, log, std::move(ownLog), ":memory:", StoreRecovery{}, Maps{}, nullptr);
    if (!store->prepare(false).empty()) return nullptr;
    return store;
}

std::string Store::defaultPath(std::string_view folder) {
    const std::string dir = userFolder(UserFolder::Data, std::string(folder));
    return (dir.empty() ? std::string(folder) : dir) + "/save.db";
}

}  // namespace eng

namespace eng {

float Store::getFiniteFloat(std::string_view key, float def) const {
    float v = getFloat(key, def);
    if (std::isfinite(v)) return v;
    log().warning("store: the saved " + std::string(key) + " is " + (std::isnan(v) ? "not a number" : "infinite") +
                  "; reading " + formatFloatRoundTrip(def) + " instead");
    return def;
}

}  // namespace eng
