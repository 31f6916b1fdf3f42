#include "runtime/store/SqliteDatabase.h"
#include "runtime/fs/FileTrust.h"
#include "runtime/fs/Paths.h"

#include <QFile>

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace zemor::runtime::store {

namespace {

// --- the guard of the files SQLite opens by name
//
// A rollback journal beside a database is played back into it by the next connection that
// finds it left over from a write cut short. In a shared folder whoever may create files there
// can put such a journal beside a data file they may not write, or a link or a FIFO under the
// journal's or the database's name. So every connection goes through a VFS of ours that is the
// system's own VFS except for its open: it lets a journal be opened only when it is a regular
// file with one name whose owner could have written the database, and a database only when it
// is a regular file. A refused open fails (SQLITE_CANTOPEN, which SQLite also takes for "a hot
// journal it cannot open", so nothing is played back) and its reason waits, on the thread that
// met it, for translate() to turn the statement's failure into it.

constexpr const char *guardName = "zemor-guarded";
sqlite3_vfs *g_system = nullptr;
sqlite3_vfs g_guarded;
thread_local std::optional<Error> t_refused;

constexpr QLatin1StringView journalEnding("-journal");

// Why the journal `journal` of the database `database` may not be used; none when it may (or
// when there is none, and SQLite makes its own).
std::optional<Error> journalFault(const QString &journal, const QString &database)
{
    struct stat j;
    if (::lstat(fs::encodeName(journal).constData(), &j) != 0)
        return std::nullopt;
    const QString shownJournal = shownName(journal);
    const QString shownData = shownName(database);
    const QString whatToDo =
        QStringLiteral("Файл %1 не открыт, чтобы этот журнал не изменил его. Удалите файл %2 и "
                       "откройте файл снова")
            .arg(shownData, shownJournal);
    if (!S_ISREG(j.st_mode)) {
        const QString why = S_ISLNK(j.st_mode)
                                ? QStringLiteral("на месте журнала файла %1 лежит ссылка")
                                : QStringLiteral("на месте журнала файла %1 лежит не обычный "
                                                 "файл (канал, устройство, папка или сокет)");
        return fs::refuseFile(journal, why.arg(shownData), whatToDo).error();
    }
    if (j.st_nlink != 1)
        return fs::refuseFile(journal,
                              QStringLiteral("у журнала файла %1 есть другие имена (жесткие "
                                             "ссылки)")
                                  .arg(shownData),
                              whatToDo)
            .error();
    struct stat d;
    if (::stat(fs::encodeName(database).constData(), &d) != 0)
        return std::nullopt; // no database: SQLite does not play a journal back
    if (!fs::userMayWrite(j.st_uid, d))
        return fs::refuseFile(journal,
                              QStringLiteral("этот журнал незавершенной записи оставил "
                                             "пользователь %1, который не может записывать файл "
                                             "%2")
                                  .arg(fs::userName(j.st_uid), shownData),
                              whatToDo)
            .error();
    return std::nullopt;
}

int guardedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_MAIN_DB))) {
        const QString path = fs::decodeName(QByteArray(name));
        std::optional<Error> fault;
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            if (path.endsWith(journalEnding))
                fault = journalFault(path, path.chopped(journalEnding.size()));
        } else if (struct stat st; ::lstat(name, &st) == 0) {
            fault = fs::kindFault(path, st.st_mode);
        }
        if (fault) {
            t_refused = std::move(fault);
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    return g_system->xOpen(g_system, name, file, flags, outFlags);
}

// The guarded VFS, registered once: the system's default VFS with our open. Its other calls
// are the system's and see the system's own data (pAppData), which they rely on.
const char *guardedVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        g_guarded = *g_system;
        g_guarded.zName = guardName;
        g_guarded.pNext = nullptr;
        g_guarded.xOpen = guardedOpen;
        sqlite3_vfs_register(&g_guarded, 0);
    });
    return guardName;
}

// Error texts are the platform's; SQLite's own words are added where they help to find the
// damage.
Error make(ErrorCode code, const QString &where, const char *detail = nullptr)
{
    QString message = errorText(code);
    if (detail && *detail)
        message += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
    return Error{code, message, where};
}

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    close();
}

Status SqliteDatabase::open(const QString &path, bool readOnly, std::chrono::milliseconds busyWait)
{
    close();
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    sqlite3 *db = nullptr;
    t_refused.reset();
    const int rc = sqlite3_open_v2(fs::encodeName(path).constData(), &db, flags, guardedVfs());
    if (rc != SQLITE_OK) {
        Error e = translate(rc, db ? sqlite3_errmsg(db) : nullptr, Damage::File, path);
        if (rc == SQLITE_CANTOPEN && e.code != ErrorCode::NotTrusted)
            e = make(ErrorCode::IoError, path, db ? sqlite3_errmsg(db) : nullptr);
        sqlite3_close(db);
        return std::unexpected(e);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, static_cast<int>(std::min<long long>(busyWait.count(), 1 << 30)));
    // Never WAL: a working directory on a shared folder must work, and a completed write must
    // survive a crash of the program or of the machine.
    for (const char *sql : {"PRAGMA synchronous=FULL", "PRAGMA journal_mode=DELETE"}) {
        if (auto s = exec(sql); !s) {
            close();
            return s;
        }
    }
    return {};
}

void SqliteDatabase::close()
{
    if (!m_db)
        return;
    // Every statement is finalized by its owner before; close_v2 still frees the connection
    // should one be left.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

Status SqliteDatabase::exec(const char *sql, Damage damage)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return {};
    Error e = translate(rc, message ? message : sqlite3_errmsg(m_db), damage, m_path);
    sqlite3_free(message);
    return std::unexpected(e);
}

sqlite3_stmt *SqliteDatabase::prepare(const QByteArray &sql, Error &error, Damage damage)
{
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        error = this->error(rc, damage);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool SqliteDatabase::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

Error SqliteDatabase::error(int rc, Damage damage, const QString &where) const
{
    return translate(rc, m_db ? sqlite3_errmsg(m_db) : nullptr, damage,
                     where.isEmpty() ? m_path : where);
}

Error SqliteDatabase::translate(int rc, const char *message, Damage damage, const QString &where)
{
    // A file the guard refused: its own reason, naming it.
    if (std::optional<Error> refused = std::exchange(t_refused, std::nullopt);
        refused && (rc & 0xFF) == SQLITE_CANTOPEN)
        return *refused;
    if (rc == SQLITE_CORRUPT_INDEX)
        return make(ErrorCode::KeyFileMustBeRebuilt, where, message);
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return make(ErrorCode::DuplicateKey, where);
        return make(ErrorCode::InvalidData, where, message);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return make(ErrorCode::AccessDenied, where);
    case SQLITE_FULL:
        return make(ErrorCode::DiskFull, where);
    case SQLITE_CORRUPT:
        return make(damage == Damage::Keys ? ErrorCode::KeyFileMustBeRebuilt
                                           : ErrorCode::DamagedFile,
                    where, message);
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR: // "no such table", "no such column": not a file of ours
        return make(ErrorCode::DamagedFile, where, message);
    case SQLITE_CANTOPEN:
        return make(ErrorCode::FileNotFound, where);
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_MISUSE:
        return make(ErrorCode::InvalidArgument, where, message);
    default: // SQLITE_IOERR, SQLITE_NOMEM, SQLITE_PROTOCOL, SQLITE_NOLFS ...
        return make(ErrorCode::IoError, where, message);
    }
}

Status SqliteDatabase::createSchema(const RecordLayout &layout, bool withIndexes)
{
    if (auto s = exec("CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL)"); !s)
        return s;
    QByteArray sql = "CREATE TABLE records(id INTEGER PRIMARY KEY, data BLOB NOT NULL";
    if (layout.textObjectSize > 0)
        sql += ", memo BLOB";
    for (int k = 0; k < layout.keys.size(); ++k)
        sql += ", " + keyColumn(k) + " BLOB";
    sql += ')';
    if (auto s = exec(sql.constData()); !s)
        return s;

    Error error;
    sqlite3_stmt *insert = prepare("INSERT INTO meta(name, value) VALUES(?1, ?2)", error);
    if (!insert)
        return std::unexpected(error);
    const QByteArray entries[][2] = {
        {"format", "1"}, {"label", layout.label.toUtf8()}, {"signature", layout.signature()}};
    for (const auto &entry : entries) {
        sqlite3_bind_text(insert, 1, entry[0].constData(), static_cast<int>(entry[0].size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, entry[1].constData(), static_cast<int>(entry[1].size()),
                          SQLITE_STATIC);
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(insert);
            return std::unexpected(this->error(rc, Damage::File));
        }
    }
    sqlite3_finalize(insert);
    return withIndexes ? createIndexes(layout) : Status{};
}

Status SqliteDatabase::createIndexes(const RecordLayout &layout)
{
    for (int k = 0; k < layout.keys.size(); ++k) {
        // A non-unique index holds the rowid after the key, so duplicates come out in the order
        // they were added; NULL keys (blank values left out) sort first and are never visited.
        const QByteArray sql =
            QByteArray(layout.keys[k].unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
            keyIndexName(k) + " ON records(" + keyColumn(k) + ')';
        if (auto s = exec(sql.constData()); !s) {
            Error e = s.error();
            if (e.code == ErrorCode::DuplicateKey)
                e.where = m_path + QStringLiteral(", ключ ") + layout.keys[k].name;
            return std::unexpected(e);
        }
    }
    return {};
}

Status SqliteDatabase::dropIndexes(const RecordLayout &layout)
{
    for (int k = 0; k < layout.keys.size(); ++k) {
        const QByteArray sql = "DROP INDEX IF EXISTS " + keyIndexName(k);
        if (auto s = exec(sql.constData(), Damage::Keys); !s)
            return s;
    }
    return {};
}

Status SqliteDatabase::checkSchema(const RecordLayout &layout)
{
    Error error;
    sqlite3_stmt *stmt = prepare("SELECT value FROM meta WHERE name = 'signature'", error);
    if (!stmt) {
        // A database without our tables, or not a database at all.
        if (error.code != ErrorCode::AccessDenied && error.code != ErrorCode::IoError)
            error.code = ErrorCode::DamagedFile;
        error.message = errorText(error.code);
        return std::unexpected(error);
    }
    const int rc = sqlite3_step(stmt);
    QByteArray stamp;
    if (rc == SQLITE_ROW) {
        stamp = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                           sqlite3_column_bytes(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return std::unexpected(this->error(rc, Damage::File));
    if (rc == SQLITE_DONE)
        return fail(ErrorCode::DamagedFile, m_path,
                    QStringLiteral("Файл поврежден (в нем нет описания структуры записи)"));
    if (stamp != layout.signature())
        return fail(ErrorCode::LayoutMismatch, m_path);

    QByteArray columns = "SELECT id, data";
    if (layout.textObjectSize > 0)
        columns += ", memo";
    for (int k = 0; k < layout.keys.size(); ++k)
        columns += ", " + keyColumn(k);
    stmt = prepare(columns + " FROM records LIMIT 0", error);
    if (!stmt) {
        error.code = ErrorCode::DamagedFile;
        error.message = errorText(error.code);
        return std::unexpected(error);
    }
    sqlite3_finalize(stmt);
    return {};
}

} // namespace zemor::runtime::store
