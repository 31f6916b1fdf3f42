#pragma once

// The report-in-use marker of one report, and the one place that knows both of its halves:
//  - the `WWOD` record (year, institution, form), which exists while the report is open in
//    report entry or being loaded, and which other installations on the same working directory
//    read;
//  - the holder's lock: a byte of the lock file beside `WWOD` ("<WWOD file>.lck", see
//    runtime/fs/HolderLock.h), made from (year, institution, form), that the holder keeps while
//    it holds the marker and that the system drops when the holder's process ends, however it
//    ends. A load also keeps a second byte, so that a refused holder can say who has the report.
//
// take() takes the lock first and looks at the record only then, so two holders can never both
// believe they hold a report (as long as the lock file is the one everyone uses: the lock file
// is checked when it is opened, after the lock is taken and before every write, see
// HolderLock):
//  - the lock is held by another holder that is alive: InUse, nothing is taken; inUseBy() says
//    whether report entry or a load has the report. Such a marker is never taken over;
//  - the lock was free and no record exists: the record is added, the marker is this holder's
//    (Taken);
//  - the lock was free but a record exists: its holder is gone (a program that stopped or was
//    killed, or a marker written by a version without the lock): Stale. The lock is kept while
//    the caller decides: adopt() goes on over it (it is this holder's from then on), giveUp()
//    leaves it as it was found.
// release() removes the record only when the marker is this holder's, then drops the lock; a
// holder never removes a marker it does not hold. A failed removal keeps the record, and the
// marker is stale as soon as the lock goes (at the latest with the holder's process).
//
// Each marker of report entry opens a lock description of its own, so two windows of one
// program on one report exclude each other as two programs do; the markers of one load share
// one description (given to the constructor). `WWOD` is opened for each operation and closed
// after it. A failed opening is returned and never taken for "no marker".

#include "runtime/core/Error.h"

#include <QString>

#include <memory>

namespace zemor::data {
class DataContext;
}
namespace zemor::runtime::fs {
class HolderLock;
}

namespace zemor::entry {

class ReportMarker
{
public:
    enum class Take { Taken, Stale, InUse };
    enum class Holder { Entry, Load };

    // A marker of `holder`; `lock` is the description its lock is kept on (a new one of its
    // own when null).
    ReportMarker(data::DataContext &context, int year, qint32 institution, qint64 form,
                 Holder holder = Holder::Entry, std::shared_ptr<runtime::fs::HolderLock> lock = {});
    // Drops the lock when it is still kept; the record stays (as after a crash, it is stale).
    ~ReportMarker();
    ReportMarker(const ReportMarker &) = delete;
    ReportMarker &operator=(const ReportMarker &) = delete;

    // Takes the marker (above). Nothing is kept after a failure.
    [[nodiscard]] runtime::Result<Take> take();
    // After InUse: who holds the report.
    Holder inUseBy() const { return m_inUseBy; }
    // After Stale: the marker is this holder's from now on.
    void adopt();
    // Drops the lock unless the marker is this holder's: after Stale, leaves the marker as it
    // was found.
    void giveUp();
    // Removes the marker when it is this holder's (a record someone removed meanwhile is not an
    // error), then drops the lock.
    [[nodiscard]] runtime::Status release();
    // release() for a caller that removes markers inside a write of its own: the record is
    // removed (the marker is no longer this holder's) but the lock is kept until giveUp() or
    // the destructor, after the caller's commit, so that nobody takes the marker over before
    // its removal is written.
    [[nodiscard]] runtime::Status removeRecord();
    // Whether the marker is this holder's.
    bool held() const { return m_held; }
    // Whether the marker is this holder's and its record is still there: one look-up of
    // `WWOD`, which the caller keeps open. A lock file removed or replaced meanwhile is an
    // error (verifyLock()).
    [[nodiscard]] runtime::Result<bool> stillHeld();
    // Before a write: whether the lock is still kept on the file under the lock file's name
    // (HolderLock::verify()). When someone removed or replaced the lock file, another holder may
    // have the report now: the caller writes nothing and shows the error.
    [[nodiscard]] runtime::Status verifyLock() const;
    // Whether a record for the report exists now, whoever set it.
    [[nodiscard]] runtime::Result<bool> exists();

    // The lock file beside the marker file at `wwodPath`.
    static QString lockPath(const QString &wwodPath);

private:
    void dropLock();

    data::DataContext &m_context;
    int m_year;
    qint32 m_institution;
    qint64 m_form;
    Holder m_holder;
    Holder m_inUseBy = Holder::Entry;
    std::shared_ptr<runtime::fs::HolderLock> m_lock;
    bool m_locked = false; // this holder keeps the lock
    bool m_held = false;   // the marker is this holder's
};

} // namespace zemor::entry
