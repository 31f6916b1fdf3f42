#include "exchange/OldFormatImport.h"

#include "data/ExchangeFile.h"
#include "data/ExchangeFileName.h"
#include "data/ReferenceNames.h"
#include "data/records/ExchangeRecord.h"
#include "entry/ReportBatch.h"
#include "exchange/ExchangeNames.h"
#include "exchange/ExchangeReportSource.h"
#include "exchange/SummaryOverlap.h"
#include "runtime/core/Progress.h"
#include "runtime/core/Prompter.h"
#include "runtime/fs/Paths.h"

#include <QHash>

#include <algorithm>
#include <set>

namespace zemor::exchange {

using data::ExchangeFormat;
using runtime::Result;
namespace fs = runtime::fs;

namespace {

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString OldFormatImport::existingText(qint64 form, qint32 institution, bool oneInstitution)
{
    QString text = QStringLiteral("УДАЛИТЕ СТАРЫЙ ОТЧЕТ %1 ИЗ ЛПУ %2").arg(form).arg(institution);
    if (oneInstitution)
        text += QStringLiteral("/%1").arg(institution); // the code of the report found
    return text;
}

Result<QList<OldFile>> OldFormatImport::files(const QString &dir)
{
    const auto listed = fs::list(dir, QStringLiteral("*.dat"));
    if (!listed)
        return std::unexpected(listed.error());
    QList<OldFile> out;
    for (const fs::DirEntry &e : *listed) {
        if (e.isDir)
            continue;
        const auto name = data::ExchangeFileName::parseOldFileName(e.name);
        if (!name)
            continue;
        out.append(OldFile{name->formCode, name->period, {}, false, e.path});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const OldFile &a, const OldFile &b) { return a.form < b.form; });
    const auto forms = ExchangeNames(m_context).forms(m_year);
    if (!forms)
        return std::unexpected(forms.error());
    for (OldFile &f : out)
        f.formName = forms->value(f.form).left(200);
    return out;
}

Result<OldScan> OldFormatImport::institutions(const QList<OldFile> &files)
{
    OldScan out;
    QHash<qint32, qsizetype> at;
    for (const OldFile &f : files) {
        const auto file = data::ExchangeFile::read(f.path, ExchangeFormat::Old);
        if (!file) {
            out.refused.append(
                RefusedFile{fileNameOf(f.path), ImportReports::reasonOf(file.error())});
            continue;
        }
        for (qint64 n = 0; n < file->count(); ++n) {
            QByteArray bytes = QByteArray::fromRawData(file->recordData(n), file->recordSize());
            const data::ExchangeRecord r(bytes, ExchangeFormat::Old);
            if (at.contains(r.codUch()))
                continue;
            at.insert(r.codUch(), out.institutions.size());
            out.institutions.append(
                ImportInstitution{int(r.codReg()), {}, r.codUch(), {}, 0, r.mes()});
        }
    }
    std::stable_sort(out.institutions.begin(), out.institutions.end(),
                     [](const ImportInstitution &a, const ImportInstitution &b) {
                         return std::pair(a.code, a.district) < std::pair(b.code, b.district);
                     });
    const auto names =
        data::ReferenceNames::read(m_context, data::ReferenceNames::DistrictsAndInstitutions);
    if (!names)
        return std::unexpected(names.error());
    for (ImportInstitution &u : out.institutions) {
        if (const data::ReferenceInstitution *found = names->institution(u.code)) {
            u.bolnDistrict = int(found->district);
            u.name = found->name.left(30);
            const QString name = names->district(u.district, QStringLiteral("???"));
            u.districtName = names->hasDistrict(u.district) && found->district != u.district
                                 ? QStringLiteral("?") + name
                                 : name;
        }
    }
    if (!out.institutions.isEmpty()) {
        const int first = out.institutions.first().district;
        out.severalDistricts =
            first == 0 ||
            std::any_of(out.institutions.begin(), out.institutions.end(),
                        [&](const ImportInstitution &u) { return u.district != first; });
    }
    return out;
}

entry::RunRequest OldFormatImport::controlRequest(int year, const QList<OldFile> &files,
                                                  const QList<ImportInstitution> &institutions)
{
    entry::RunRequest run;
    run.year = year;
    run.called = true;
    run.scope =
        institutions.size() == 1 ? entry::RunScope::Institution : entry::RunScope::Institutions;
    for (const ImportInstitution &u : institutions) {
        if (u.code != 0)
            run.entities.append(entry::RunEntity{u.code, u.district, u.name, u.districtName});
    }
    for (const OldFile &f : files) {
        if (f.marked)
            run.forms.append(entry::RunForm{f.form, f.formName, f.period, f.path, {}});
    }
    return run;
}

Result<entry::RunOutcome> OldFormatImport::runControls(const QList<OldFile> &files,
                                                       const QList<ImportInstitution> &institutions,
                                                       runtime::Progress *progress)
{
    ExchangeReportSource source(m_context, ExchangeFormat::Old);
    return entry::ControlRun(m_context, source)
        .run(controlRequest(m_year, files, institutions), progress);
}

ImportOutcome OldFormatImport::loadOne(const QList<OldFile> &files,
                                       const ImportInstitution &institution, bool complete,
                                       runtime::Progress *progress)
{
    if (institution.code == 0) {
        ImportOutcome out;
        out.messages.append(ImportReports::noInstitutionText());
        return out;
    }
    return load(files, {institution}, complete, false, progress);
}

ImportOutcome OldFormatImport::loadAll(const QList<OldFile> &files,
                                       const QList<ImportInstitution> &institutions,
                                       runtime::Progress *progress)
{
    QList<ImportInstitution> targets;
    for (const ImportInstitution &u : institutions) {
        if (u.code != 0)
            targets.append(u);
    }
    return load(files, targets, false, true, progress);
}

ImportOutcome OldFormatImport::load(const QList<OldFile> &files,
                                    const QList<ImportInstitution> &targets, bool complete,
                                    bool all, runtime::Progress *progress)
{
    ImportOutcome out;
    runtime::NoProgress none;
    runtime::Progress &p = progress ? *progress : none;

    // The controls read the files in the old layout (the run's flag 10); the load takes each
    // file as they read it, while it stays the same on disk.
    ExchangeReportSource source(m_context, ExchangeFormat::Old);
    const auto controls =
        entry::ControlRun(m_context, source).run(controlRequest(m_year, files, targets), nullptr);
    if (controls && m_viewer)
        m_viewer->show(controlRequest(m_year, files, targets), *controls);
    quint8 flag = 0;
    entry::ControlRun::markCaller(controls, flag);
    if (flag == 1 &&
        m_prompter.message(ImportReports::controlsQuestion(), {}, QStringLiteral("ДА|НЕТ"),
                           runtime::MessageIcon::Question, 2) != 1) {
        out.declined = true;
        return out;
    }

    qint64 total = 0;
    for (const OldFile &f : files)
        total += f.marked;
    p.setTotal(total);
    qint64 done = 0;
    entry::ReportBatch batch(m_context);
    SummaryOverlap overlap(m_context, m_prompter, m_year);
    // The reports of the flush under way that were not written: told after it, below the
    // failure that stopped the load, which is told once.
    QStringList failed;
    std::set<const OldFile *> reached;
    const auto flush = [&] {
        const runtime::Status flushed = batch.flush();
        if (!flushed) {
            out.failed = true;
            out.messages.append(ImportReports::stoppedText(flushed.error()));
        }
        out.messages += failed;
        failed.clear();
        if (flushed)
            return true;
        for (const OldFile &f : files) {
            if (f.marked && !reached.contains(&f)) {
                out.messages.append(fileNameOf(f.path) +
                                    QStringLiteral(": не загружен: загрузка остановлена раньше"));
                out.notLoaded.insert(f.path);
            }
        }
        return false;
    };
    for (const OldFile &f : files) {
        if (!f.marked)
            continue;
        if (p.cancelled()) {
            out.cancelled = true;
            break;
        }
        reached.insert(&f);
        const QString name = fileNameOf(f.path);
        // Each file's rows are taken by institution, in file order (views into the file as
        // read, which the batch copies).
        const ExchangeReportSource::KeptFile &kept = source.kept(f.path);
        const data::ExchangeFile *file = kept.file ? &*kept.file : nullptr;
        if (const QString refused = ImportReports::refusal(name, file, kept.error);
            !refused.isEmpty()) {
            out.messages.append(refused);
            p.step(++done, name);
            continue;
        }
        for (const ImportInstitution &u : targets) {
            const auto indexes = kept.institution.constFind({u.code, 0});
            if (indexes == kept.institution.cend())
                continue;
            QList<QByteArray> rows;
            rows.reserve(indexes->size());
            for (const qint64 n : *indexes)
                rows.append(QByteArray::fromRawData(file->recordData(n), file->recordSize()));
            const auto line = [&out, &f, &u](const QString &count) {
                out.lines.append(ImportLine{f.period, f.form, f.formName, u.code, u.name, count});
            };
            // A district's summary where its institutions' reports are (or the reverse) is asked
            // about first, after what is queued is written.
            const auto twice = overlap.question(f.form, f.period, rows.first());
            if (!twice) {
                out.messages.append(name + QStringLiteral(": ") + twice.error().message);
                out.notLoaded.insert(f.path);
                continue;
            }
            if (!twice->isEmpty()) {
                if (!flush())
                    return out;
                if (!overlap.confirmed(*twice)) {
                    line(SummaryOverlap::declinedText());
                    out.notLoaded.insert(f.path);
                    continue;
                }
            }
            overlap.queued(f.form, f.period, rows.first());
            // An existing report is left, unless the rows complete the one chosen report.
            const auto decide = [&](bool exists) { return !exists || (complete && !all); };
            const auto told = [&out, &f, &u, &failed, line, name,
                               all](const entry::BatchResult &r) {
                using State = entry::BatchResult::State;
                switch (r.state) {
                case State::Loaded:
                    if (r.added != 0) {
                        line(QString::number(r.added));
                        ++out.reportsLoaded;
                    }
                    out.rowsLoaded += r.added;
                    out.duplicates += r.duplicates;
                    break;
                case State::InUse:
                    line(ImportReports::inUseText());
                    out.inUse.insert(f.path);
                    break;
                case State::Declined:
                    out.messages.append(existingText(f.form, u.code, !all));
                    line(ImportReports::keepOldText());
                    break;
                case State::Failed:
                    failed.append(name + QStringLiteral(": отчет ЛПУ %1 не загружен").arg(u.code));
                    out.notLoaded.insert(f.path);
                    break;
                case State::Cancelled:
                    out.cancelled = true;
                    out.notLoaded.insert(f.path);
                    break;
                }
            };
            const entry::ReportIdentity id{m_year,  f.form, u.code, 0, data::PeriodKind::Year,
                                           f.period};
            if (const runtime::Status queued =
                    batch.add(id, rows, entry::BatchMode::Complete, decide, told);
                !queued)
                out.messages.append(name + QStringLiteral(": ") + queued.error().message);
        }
        p.step(++done, name);
        if (batch.due() && !flush())
            return out;
    }
    flush();
    return out;
}

} // namespace zemor::exchange
