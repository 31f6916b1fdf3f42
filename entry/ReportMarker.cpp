#include "entry/ReportMarker.h"

#include "data/DataContext.h"
#include "data/OpenedFile.h"
#include "data/records/WwodRecord.h"
#include "runtime/fs/HolderLock.h"
#include "runtime/store/KeyedFile.h"
#include "runtime/store/Scan.h"

namespace zemor::entry {

using data::FileId;
using data::OpenedFile;
using data::WwodRecord;
using runtime::ErrorCode;
using runtime::Result;
using runtime::Status;

namespace {

Result<bool> lookUp(data::DataContext &ctx, int year, qint32 institution, qint64 form)
{
    WwodRecord r(ctx.record(FileId::WWOD));
    r.clear();
    r.setYear(qint16(year));
    r.setCodUch(institution);
    if (Status s = r.setCodForm(form); !s)
        return std::unexpected(s.error());
    return runtime::store::find(ctx.file(FileId::WWOD), WwodRecord::KeyUf);
}

// The lock bytes of a report: every holder keeps `slot`, a load `slot + 1` besides. Year
// (16 bits), institution (32 bits) and form (-999 to 999, 11 bits) each have bits of their own,
// so two reports never share a byte.
Result<quint64> slotOf(int year, qint32 institution, qint64 form)
{
    if (form < -999 || form > 999)
        return runtime::fail(ErrorCode::InvalidArgument, QStringLiteral("WWOD"),
                             QStringLiteral("форма %1").arg(form));
    const quint64 key = (quint64(quint16(year)) << 43) | (quint64(quint32(institution)) << 11) |
                        quint64(form + 1000);
    return key * 2;
}

} // namespace

ReportMarker::ReportMarker(data::DataContext &context, int year, qint32 institution, qint64 form,
                           Holder holder, std::shared_ptr<runtime::fs::HolderLock> lock)
    : m_context(context), m_year(year), m_institution(institution), m_form(form), m_holder(holder),
      m_lock(std::move(lock))
{
    if (!m_lock)
        m_lock = std::make_shared<runtime::fs::HolderLock>();
}

ReportMarker::~ReportMarker()
{
    dropLock();
}

QString ReportMarker::lockPath(const QString &wwodPath)
{
    return wwodPath + QStringLiteral(".lck");
}

void ReportMarker::dropLock()
{
    if (!m_locked)
        return;
    if (const auto slot = slotOf(m_year, m_institution, m_form)) {
        if (m_holder == Holder::Load)
            m_lock->drop(*slot + 1);
        m_lock->drop(*slot);
    }
    m_locked = false;
}

Result<ReportMarker::Take> ReportMarker::take()
{
    if (m_held)
        return Take::Taken;
    const auto slot = slotOf(m_year, m_institution, m_form);
    if (!slot)
        return std::unexpected(slot.error());
    OpenedFile f(m_context, FileId::WWOD);
    if (!f.status())
        return std::unexpected(f.status().error());
    if (Status opened = m_lock->open(lockPath(f.file().path()), f.file().path()); !opened)
        return std::unexpected(opened.error());
    if (!m_locked) {
        const auto locked = m_lock->tryHold(*slot);
        if (!locked)
            return std::unexpected(locked.error());
        if (!*locked) {
            const auto load = m_lock->heldElsewhere(*slot + 1);
            m_inUseBy = load && *load ? Holder::Load : Holder::Entry;
            return Take::InUse;
        }
        m_locked = true;
        if (m_holder == Holder::Load) {
            // Nobody else can hold it: its holder would hold `slot` too.
            const auto kind = m_lock->tryHold(*slot + 1);
            if (!kind || !*kind) {
                dropLock();
                if (!kind)
                    return std::unexpected(kind.error());
                return runtime::fail(ErrorCode::AccessDenied, lockPath(f.file().path()));
            }
        }
        // A lock taken on a file that is no longer the lock file keeps nobody out.
        if (Status same = m_lock->verify(); !same) {
            dropLock();
            return std::unexpected(same.error());
        }
    }
    const auto found = lookUp(m_context, m_year, m_institution, m_form);
    if (!found) {
        dropLock();
        return std::unexpected(found.error());
    }
    if (*found)
        return Take::Stale;
    // lookUp left the marker's key in the buffer.
    const Status added = m_context.file(FileId::WWOD).add();
    if (!added) {
        // A program that keeps no lock added it between our look-up and our add.
        if (added.error().code == ErrorCode::DuplicateKey)
            return Take::Stale;
        dropLock();
        return std::unexpected(added.error());
    }
    m_held = true;
    return Take::Taken;
}

void ReportMarker::adopt()
{
    if (m_locked)
        m_held = true;
}

void ReportMarker::giveUp()
{
    if (!m_held)
        dropLock();
}

Status ReportMarker::release()
{
    if (Status s = removeRecord(); !s)
        return s;
    dropLock();
    return {};
}

Status ReportMarker::removeRecord()
{
    if (!m_held)
        return {};
    // With its lock file removed or replaced, another holder may have taken the marker over:
    // it is not this holder's to remove any more.
    if (!verifyLock()) {
        m_held = false;
        return {};
    }
    OpenedFile f(m_context, FileId::WWOD);
    if (!f.status())
        return f.status();
    const auto found = lookUp(m_context, m_year, m_institution, m_form);
    if (!found)
        return std::unexpected(found.error());
    if (*found) {
        if (Status s = m_context.file(FileId::WWOD).erase(); !s)
            return s;
    }
    m_held = false;
    return {};
}

Result<bool> ReportMarker::stillHeld()
{
    if (!m_held)
        return false;
    if (Status same = verifyLock(); !same)
        return std::unexpected(same.error());
    return lookUp(m_context, m_year, m_institution, m_form);
}

Status ReportMarker::verifyLock() const
{
    return m_locked ? m_lock->verify() : Status();
}

Result<bool> ReportMarker::exists()
{
    OpenedFile f(m_context, FileId::WWOD);
    if (!f.status())
        return std::unexpected(f.status().error());
    return lookUp(m_context, m_year, m_institution, m_form);
}

} // namespace zemor::entry
