// Report entry without windows, on a fresh demo working directory per test: the report-in-use
// marker, loading a report into the entry queues, saving (whole report, one table, empty
// report), clearing, deleting, carry-over of balances, and a save that fails half-way.

#include "data/DataContext.h"
#include "data/records/GrafaRecord.h"
#include "data/records/OtchetRecord.h"
#include "data/records/StrokaRecord.h"
#include "data/records/TablRecord.h"
#include "entry/ReportSession.h"
#include "entry/ReportStore.h"
#include "runtime/core/Progress.h"
#include "runtime/fs/Paths.h"
#include "runtime/store/KeyedFile.h"
#include "support/ScriptedPrompter.h"
#include "tests/entry/EntryFixture.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoReports.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zemor;
using namespace zemor::entry;
using namespace Qt::StringLiterals;
using runtime::Decimal;

namespace {

using test::demoYear;
using test::markerExists;
using test::stored;

const QString markerText =
    u"Если был сбой-зайдите в меню \"Помощь\" и восстановите все ключи|Если Вы уверены, |что "
    u"oтчет не занят другим пользователем нажмите продолжить."_s;

ReportIdentity identityOf(const tools::DemoReport &r)
{
    return ReportIdentity{r.year, r.form, r.institution, r.district, r.periodKind(), r.period};
}

// A stored sample report of the form (not one spoilt on purpose, unless asked for).
tools::DemoReport sampleReport(int form, int institution = 0)
{
    for (const tools::DemoReport &r : tools::demoReports(demoYear)) {
        if (r.form != form || (institution != 0 && r.institution != institution))
            continue;
        bool spoilt = false;
        for (const tools::DemoFailure &f : tools::demoFailures())
            spoilt = spoilt || (f.form == r.form && f.institution == r.institution);
        if (institution != 0 || !spoilt)
            return r;
    }
    return {};
}

// A report nobody has stored: an institution that sends nothing.
ReportIdentity newReport(int form)
{
    const tools::DemoForm *f = tools::demoCatalogue().form(form);
    for (const tools::DemoInstitution &inst : tools::demoReference().institutions) {
        if (inst.worksIn(demoYear) && !tools::demoReportsFrom(inst.code, demoYear))
            return ReportIdentity{demoYear,        form,
                                  inst.code,       inst.district,
                                  f->periodKind(), f->periodicity == 0 ? 0 : 1};
    }
    return {};
}

Decimal units(qint64 thousandths)
{
    return Decimal::fromUnits(thousandths, 3);
}

Decimal dec(const char *text)
{
    return *Decimal::fromString(QString::fromLatin1(text));
}

const ReportRow *findRow(const ReportRows &rows, int rowId)
{
    for (const ReportRow &r : rows) {
        if (r.rowId == rowId)
            return &r;
    }
    return nullptr;
}

bool same(const ReportRows &a, const ReportRows &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].rowId != b[i].rowId || a[i].table != b[i].table || a[i].values != b[i].values)
            return false;
    }
    return true;
}

} // namespace

class TestReportSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void markerTakenAndReleasedByItsOwner_data();
    void markerTakenAndReleasedByItsOwner();
    void markerHeldUntilAnotherReportOpens();
    void loadFillsEntryQueues();
    void columnsFollowTheirNumbers();
    void failingRowIsMarkedOnLoad();
    void newReportWithCalculationsStartsWithControlOff();
    void saveWritesNonZeroRowsExactly();
    void zeroRowLeavesTheFile();
    void oneTableFormSavesItsTable();
    void emptyReportSurvivesSaving_data();
    void emptyReportSurvivesSaving();
    void clearTableKeepsFileUntilSaved();
    void carryOverBalances();
    void deleteRemovesReportAndMarker();
    void failedSaveKeepsOldReport();
    void lockedFileRefusesEveryWrite_data();
    void lockedFileRefusesEveryWrite();
    void replacedLockFileStopsTheHoldersWrites_data();
    void replacedLockFileStopsTheHoldersWrites();
    void totalsComputedAndChecked();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    test::ScriptedPrompter m_prompter;
    std::unique_ptr<data::DataContext> m_ctx;
};

void TestReportSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString failed = test::buildDemoWorkDir(*m_dir);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_prompter.reset();
    m_ctx = std::make_unique<data::DataContext>(&m_prompter);
}

void TestReportSession::cleanup()
{
    m_ctx.reset();
    m_dir.reset();
}

void TestReportSession::markerTakenAndReleasedByItsOwner_data()
{
    QTest::addColumn<QString>("holder"); // who has the marker when the second window opens
    QTest::addColumn<int>("answer");     // the second window's answer to any question
    QTest::newRow("another window, same context") << u"window"_s << 2;
    QTest::newRow("another window, own context") << u"other window"_s << 2;
    QTest::newRow("a program that stopped, exit") << u"stopped"_s << 1;
    QTest::newRow("a program that stopped, continue") << u"stopped"_s << 2;
}

// A marker whose holder is alive (another entry window, of this program or of its own files) is
// never gone over: the second window is told the report is in use now and asked nothing. A
// marker left by a holder that is gone is the crash the question speaks of.
void TestReportSession::markerTakenAndReleasedByItsOwner()
{
    QFETCH(QString, holder);
    QFETCH(int, answer);
    const ReportIdentity id = identityOf(sampleReport(12));

    data::DataContext otherCtx;
    data::DataContext &secondCtx = holder == u"window" ? *m_ctx : otherCtx;
    auto first = std::make_unique<ReportSession>(*m_ctx, &m_prompter);
    if (holder == u"stopped") {
        // Taken and never removed; the lock went with its holder.
        ReportMarker left(otherCtx, id.year, id.institution, id.form);
        QCOMPARE(left.take(), ReportMarker::Take::Taken);
    } else {
        const auto opened = first->open(id);
        QVERIFY(opened && *opened == ReportSession::Opening::Opened);
        QVERIFY(m_prompter.messages.isEmpty());
    }
    QVERIFY(markerExists(id));

    test::ScriptedPrompter other;
    other.fallback = answer;
    {
        ReportSession second(secondCtx, &other);
        const auto again = second.open(id);
        QVERIFY(again);
        QCOMPARE(other.messages.size(), 1);
        if (holder != u"stopped") {
            QCOMPARE(*again, ReportSession::Opening::Refused);
            QCOMPARE(other.messages[0].text,
                     ReportSession::inUseNowText(ReportMarker::Holder::Entry));
            QVERIFY(!other.messages[0].buttons.contains(u"Продолжить"_s));
        } else {
            QCOMPARE(other.messages[0].text, markerText);
            QCOMPARE(other.messages[0].buttons, u"&Выход|&Продолжить"_s);
            QCOMPARE(*again, answer == 1 ? ReportSession::Opening::Refused
                                         : ReportSession::Opening::Opened);
            if (answer == 2) {
                QVERIFY(!second.entryRows().isEmpty());
                // Meanwhile the report is this window's: another one is refused.
                test::ScriptedPrompter third;
                third.fallback = 2;
                ReportSession beside(otherCtx, &third);
                QCOMPARE(beside.open(id), ReportSession::Opening::Refused);
                QCOMPARE(third.texts(),
                         QStringList{ReportSession::inUseNowText(ReportMarker::Holder::Entry)});
                QVERIFY(second.close());
                // Going on over a marker makes it this session's: it is gone now.
                QVERIFY(!markerExists(id));
            }
        }
    }
    // A refused session left the marker alone.
    QCOMPARE(markerExists(id), holder != u"stopped" || answer == 1);

    QVERIFY(first->close());
    QCOMPARE(markerExists(id), holder == u"stopped" && answer == 1);

    // Once the holder is gone, an opening over a marker it left is asked about; over none it
    // is not.
    other.reset();
    other.fallback = 2;
    {
        ReportSession third(otherCtx, &other);
        QVERIFY(third.open(id));
        QCOMPARE(other.messages.size(), holder == u"stopped" && answer == 1 ? 1 : 0);
        QVERIFY(markerExists(id));
    }
    // Destroying a session that holds the marker released it.
    QVERIFY(!markerExists(id));
}

void TestReportSession::markerHeldUntilAnotherReportOpens()
{
    // The marker goes with the report open: another period of the same form goes on under it,
    // and only another form (or the end) gives it up. Meanwhile nobody else can take it.
    const ReportIdentity id = identityOf(sampleReport(7));
    QVERIFY(id.form == 7 && id.period > 0);
    data::DataContext otherCtx;
    const auto takenByAnother = [&](const ReportIdentity &report) {
        ReportMarker other(otherCtx, report.year, report.institution, report.form);
        const auto taken = other.take();
        const bool got = taken && *taken == ReportMarker::Take::Taken;
        if (got)
            (void)other.release();
        return got;
    };
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    QVERIFY(!takenByAnother(id));

    ReportIdentity otherPeriod = id;
    otherPeriod.period = id.period == 12 ? 11 : id.period + 1;
    const auto reopened = s.open(otherPeriod);
    QVERIFY(reopened && *reopened == ReportSession::Opening::Opened);
    QVERIFY(!takenByAnother(id));
    QVERIFY(markerExists(id));

    ReportIdentity otherForm = newReport(14);
    otherForm.institution = id.institution;
    otherForm.district = id.district;
    QVERIFY(s.open(otherForm));
    QVERIFY(takenByAnother(id));
    QVERIFY(!takenByAnother(otherForm));
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(s.close());
    QVERIFY(!markerExists(otherForm));
}

void TestReportSession::loadFillsEntryQueues()
{
    const tools::DemoReport sample = sampleReport(62);
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(identityOf(sample)));

    QCOMPARE(s.reportRows().size(), sample.rows.size());
    const tools::DemoForm &form62 = *tools::demoCatalogue().form(62);
    QCOMPARE(s.tables().size(), form62.tables.size());
    QCOMPARE(s.currentTable().code, 1000);
    QCOMPARE(s.currentTable().name, u"Медицинские кадры"_s);
    QCOMPARE(s.entryRows().size(), form62.table(1000)->rows.size());
    QCOMPARE(s.entryRows()[1].code, u"1.1"_s);
    QCOMPARE(s.rowText(1).name, u"из них в сельской местности"_s);
    for (const tools::DemoRowValues &v : sample.rows) {
        if (v.table != 1000)
            continue;
        const int i = [&] {
            for (int k = 0; k < s.entryRows().size(); ++k) {
                if (s.entryRows()[k].rowId == v.rowId)
                    return k;
            }
            return -1;
        }();
        QVERIFY(i >= 0);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(s.entryRows()[i].value(n), units(v.value(n)));
    }
    QVERIFY(!s.modified());

    // The next table: offset 3, so stored columns 4 and 5 are values 1 and 2.
    QVERIFY(s.stepToTable(1));
    QCOMPARE(s.currentTable().code, 2000);
    QCOMPARE(s.columns().count(), 2);
    QCOMPARE(s.columns().at(1).storedColumn, 4);
    QCOMPARE(s.columns().at(2).picture, u"@n_10.1"_s);
    QVERIFY(s.modified()); // the entry rows were copied into the report
    QVERIFY(s.close());
}

void TestReportSession::columnsFollowTheirNumbers()
{
    // Offset 2, three value columns, the catalogue lists stored columns 3 and 5 only: the
    // second value has no description (its number as its heading, no picture: shown whole) and
    // the third is centred as the last.
    EntryColumns c;
    c.clear(2, 3);
    QVERIFY(c.place(3, u"Первая"_s, u"перв"_s, u"@n_9"_s));
    QVERIFY(c.place(5, u"Третья"_s, u"трет"_s, QString()));
    QVERIFY(!c.place(6, u"Лишняя"_s, u"лишн"_s, QString()));
    QVERIFY(!c.place(2, u"Описательная"_s, u"опис"_s, QString()));
    QVERIFY(!c.at(2).present);
    QCOMPARE(c.at(3).name, u"Третья"_s);
    QCOMPARE(c.at(3).picture, u"@n_12"_s);
    QCOMPARE(c.listFormat(false, {1}),
             u"16L|FM~Nстроки~@s9@7L(1)|F~Ош.~L(0)@s1@E(0FFH,,,)160L|F_M~Название~@S100@"
             u"E(,0E6FFFFH,,)7C|F_M@S1@"
             u"43R|_M~3перв~L@n_9@E(,099FFCCH,,)43R|_M~4~L@@43C|_M~5трет~L@n_12@"_s);

    // Form 12, table 1000: four columns, rows with disease codes, two calculated columns? No:
    // the column rule 1 computes column 1 and the row rule 1 computes row 1.
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(identityOf(sampleReport(12))));
    QVERIFY(s.hasCodes());
    QVERIFY(s.hasCalculations());
    const QString format = s.listFormat();
    QVERIFY2(format.startsWith(u"16L|FM~Nстроки~@s9@7L(1)|F~Ош.~L(0)@s1@E(0FFH,,,)160L|F_M~"
                               u"Название~@S100@E(,0E6FFFFH,,)40L|F_M@S30@"
                               u"43R|_M~1всего~L@n_9@E(,099FFCCH,,)"_s),
             qPrintable(format));
    QVERIFY(format.endsWith(u"43C|_M~4впервые~L@n_12@"_s));
    QVERIFY(s.rowText(0).sexCodes.startsWith(u'*'));
    QVERIFY(!s.rowText(1).sexCodes.startsWith(u'*'));
    QVERIFY(s.close());
}

void TestReportSession::failingRowIsMarkedOnLoad()
{
    // Institution 701 reported more occupied than staff posts of nurses (row 2).
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(identityOf(sampleReport(62, 701))));
    QStringList marks;
    for (const EntryRow &r : s.entryRows())
        marks.append(r.error.trimmed());
    QCOMPARE(marks.mid(0, 4), (QStringList{QString(), QString(), u"?"_s, QString()}));
    QCOMPARE(marks.count(u"?"_s), 1);
    QVERIFY(!s.controlOff());
    QVERIFY(m_prompter.messages.isEmpty()); // the load checks silently
    QVERIFY(s.close());
}

void TestReportSession::newReportWithCalculationsStartsWithControlOff()
{
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(newReport(12)));
    QVERIFY(s.reportRows().isEmpty());
    QVERIFY(s.controlOff());
    QVERIFY(s.close());
}

void TestReportSession::saveWritesNonZeroRowsExactly()
{
    const ReportIdentity id = newReport(62);
    {
        ReportSession s(*m_ctx, &m_prompter);
        QVERIFY(s.open(id));
        // Extremes of DECIMAL(17,3) reach the file unchanged; row 1.1 stays all zero.
        s.storeValue(0, 1, dec("99999999999999.999"));
        s.storeValue(2, 3, dec("-0.001"));
        QVERIFY(s.stepToTable(2));
        s.storeValue(0, 1, dec("12.5"));
        m_prompter.reset();
        const auto written = s.saveReport();
        QVERIFY(written);
        QCOMPARE(*written, 3);
        QCOMPARE(m_prompter.texts(), QStringList{u"Сохранено 3 записей из 3"_s});
        QVERIFY(!s.modified());
        QVERIFY(s.close());
    }
    const ReportRows rows = stored(id);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].rowId, 1);
    QCOMPARE(rows[0].table, 1000);
    QCOMPARE(rows[0].value(1), dec("99999999999999.999"));
    QCOMPARE(rows[1].rowId, 3);
    QCOMPARE(rows[1].value(3), dec("-0.001"));
    QCOMPARE(rows[2].rowId, 8);
    QCOMPARE(rows[2].table, 3000);

    // Reopening reads them back into the entry rows.
    ReportSession again(*m_ctx, &m_prompter);
    QVERIFY(again.open(id));
    QCOMPARE(again.entryRows()[0].value(1), dec("99999999999999.999"));
    QCOMPARE(again.entryRows()[2].value(3), dec("-0.001"));
    QVERIFY(again.close());

    // The district, institution, period kind and period are written into every record.
    data::DataContext ctx;
    ctx.names().setOtchetFileName(id.year, int(id.form));
    QVERIFY(ctx.open(data::FileId::otchet));
    data::OtchetRecord r(ctx.record(data::FileId::otchet));
    r.clear();
    r.setMes(id.period);
    r.setCodUch(id.institution);
    r.setUnicodStr(8);
    QVERIFY(ctx.file(data::FileId::otchet).get(data::OtchetRecord::KeyCodUch));
    QCOMPARE(int(r.codReg()), id.district);
    QCOMPARE(r.tip(), id.periodKind);
    QCOMPARE(r.codTab(), 3000);
    ctx.close(data::FileId::otchet);
}

void TestReportSession::zeroRowLeavesTheFile()
{
    const tools::DemoReport sample = sampleReport(62);
    const ReportIdentity id = identityOf(sample);
    const int before = int(stored(id).size());
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    const int rowId = s.entryRows()[0].rowId;
    QVERIFY(findRow(s.reportRows(), rowId));
    EntryRow zero = s.entryRows()[0];
    zero.values.fill(Decimal());
    s.putRow(0, zero);
    s.syncReportQueue();
    QVERIFY(!findRow(s.reportRows(), rowId));
    QVERIFY(s.saveReport());
    QVERIFY(s.close());
    const ReportRows rows = stored(id);
    QCOMPARE(int(rows.size()), before - 1);
    QVERIFY(!findRow(rows, rowId));
}

void TestReportSession::oneTableFormSavesItsTable()
{
    // Form 7 has one table: saving writes the table from the entry rows, shows no count and
    // leaves the report modified, so closing asks again.
    const tools::DemoReport sample = sampleReport(7);
    const ReportIdentity id = identityOf(sample);
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    EntryRow row = s.entryRows()[1];
    const int zeroed = row.rowId;
    row.values.fill(Decimal());
    s.putRow(1, row);
    const int kept = s.entryRows()[0].rowId;
    s.storeValue(0, 5, units(7000)); // a column the sample leaves empty
    m_prompter.reset();
    const auto saved = s.saveReport();
    QVERIFY(saved);
    QCOMPARE(*saved, -1);
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(s.modified());

    m_prompter.answers = {2};
    QVERIFY(s.leave());
    QCOMPARE(m_prompter.texts(), QStringList{u"СОХРАНИТЬ  ОТЧЕТ ?"_s});
    QCOMPARE(m_prompter.messages[0].buttons, u"&Да|&Нет"_s);
    QVERIFY(!markerExists(id));

    const ReportRows rows = stored(id);
    QVERIFY(!findRow(rows, zeroed));
    QVERIFY(findRow(rows, kept));
    QCOMPARE(findRow(rows, kept)->value(5), units(7000));
}

void TestReportSession::emptyReportSurvivesSaving_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("several tables") << 62;
    QTest::newRow("one table") << 7;
}

void TestReportSession::emptyReportSurvivesSaving()
{
    QFETCH(int, form);
    const ReportIdentity id = newReport(form);
    int firstRow = 0;
    {
        ReportSession s(*m_ctx, &m_prompter);
        QVERIFY(s.open(id));
        QVERIFY(!s.hasData());
        firstRow = s.entryRows().first().rowId;
        QVERIFY(s.saveEmptyReport());
        QVERIFY(!s.modified());
        QVERIFY(s.close());
    }
    ReportRows rows = stored(id);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].rowId, firstRow);
    QVERIFY(rows[0].value(1).isZero());

    // Reopened, checked (which copies the rows and marks the report modified) and saved on
    // closing: the empty report is still there.
    {
        ReportSession s(*m_ctx, &m_prompter);
        QVERIFY(s.open(id));
        // Its all-zero record is no data: saving it empty again asks nothing.
        QVERIFY(!s.hasData());
        QVERIFY(s.checkReport());
        QVERIFY(s.modified());
        m_prompter.reset();
        m_prompter.answers = {1};
        QVERIFY(s.leave());
        QCOMPARE(m_prompter.messages.first().text, u"СОХРАНИТЬ  ОТЧЕТ ?"_s);
    }
    rows = stored(id);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].rowId, firstRow);

    // Once it holds data, the all-zero record goes.
    int dataRow = 0;
    {
        ReportSession s(*m_ctx, &m_prompter);
        QVERIFY(s.open(id));
        dataRow = s.entryRows()[1].rowId;
        s.storeValue(1, 1, units(1000));
        // A value typed in place counts before it is copied into the whole report, so an empty
        // save would ask before dropping it.
        QVERIFY(s.hasData());
        s.syncReportQueue();
        QVERIFY(s.saveReport());
        QVERIFY(s.close());
    }
    rows = stored(id);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].rowId, dataRow);
}

void TestReportSession::clearTableKeepsFileUntilSaved()
{
    const tools::DemoReport sample = sampleReport(62);
    const ReportIdentity id = identityOf(sample);
    const ReportRows before = stored(id);
    int otherTables = 0;
    for (const ReportRow &r : before)
        otherTables += r.table != 1000 ? 1 : 0;

    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    QVERIFY(s.clearTable());
    QVERIFY(s.modified());
    for (const EntryRow &r : s.entryRows())
        QVERIFY(r.value(1).isZero() && r.value(2).isZero() && r.value(3).isZero());
    QCOMPARE(int(s.reportRows().size()), otherTables);

    // Closing without saving: the file still holds the table.
    m_prompter.answers = {2};
    QVERIFY(s.leave());
    QCOMPARE(m_prompter.lastText(), u"СОХРАНИТЬ  ОТЧЕТ ?"_s);
    QCOMPARE(stored(id).size(), before.size());

    // Cleared and saved: only the other tables are left.
    QVERIFY(s.open(id));
    QVERIFY(s.clearTable());
    QVERIFY(s.saveReport());
    QVERIFY(s.close());
    const ReportRows after = stored(id);
    QCOMPARE(int(after.size()), otherTables);
    for (const ReportRow &r : after)
        QVERIFY(r.table != 1000);
}

namespace {

// A monthly form with balances: form 342, one table of six columns and three rows.
runtime::Status addBalanceForm(data::DataContext &ctx)
{
    using data::FileId;
    ctx.names().setYearFileNames(demoYear);
    if (runtime::Status s = ctx.open(FileId::tabl); !s)
        return s;
    data::TablRecord t(ctx.record(FileId::tabl));
    t.clear();
    t.setUnicodT(9342);
    (void)t.setCodForm(342);
    (void)t.setCodTabl(1000);
    t.setName(u"Задолженность"_s);
    (void)t.setSm(0);
    (void)t.setA(6);
    runtime::Status s = ctx.file(FileId::tabl).add();
    ctx.close(FileId::tabl);
    if (!s)
        return s;

    if (s = ctx.open(FileId::stroka); !s)
        return s;
    for (int k = 1; k <= 3 && s; ++k) {
        data::StrokaRecord r(ctx.record(FileId::stroka));
        r.clear();
        r.setUnicod(qint16(k));
        (void)r.setCodForm(342);
        (void)r.setCodTabl(1000);
        r.setNumber(std::uint8_t(k));
        r.setCodStr(QString::number(k));
        r.setName(u"Строка "_s + QString::number(k));
        s = ctx.file(FileId::stroka).add();
    }
    ctx.close(FileId::stroka);
    if (!s)
        return s;

    if (s = ctx.open(FileId::grafa); !s)
        return s;
    for (int c = 1; c <= 6 && s; ++c) {
        data::GrafaRecord r(ctx.record(FileId::grafa));
        r.clear();
        (void)r.setCodForm(342);
        (void)r.setCodTabl(1000);
        r.setCod(std::uint8_t(c));
        r.setNameL(u"гр"_s);
        s = ctx.file(FileId::grafa).add();
    }
    ctx.close(FileId::grafa);
    return s;
}

} // namespace

void TestReportSession::carryOverBalances()
{
    QVERIFY(addBalanceForm(*m_ctx));
    const ReportIdentity may{demoYear, 342, 101, 1, data::PeriodKind::Month, 5};

    // April, written with another period kind: the kind is not compared.
    ReportIdentity april = may;
    april.period = 4;
    april.periodKind = data::PeriodKind::Year;
    ReportRow row1;
    row1.rowId = 1;
    row1.table = 1000;
    for (int n = 1; n <= 6; ++n)
        row1.values[size_t(n - 1)] = units(n * 10000);
    ReportStore aprilStore(*m_ctx, april);
    QVERIFY(aprilStore.replace({row1}));

    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(may));
    QVERIFY(s.carryOverAvailable());
    EntryRow typed = s.entryRows()[1];
    typed.values[0] = units(99000);
    typed.values[3] = units(5000);
    s.putRow(1, typed);
    QVERIFY(!s.modified());

    QVERIFY(s.carryOverBalances());
    QVERIFY(m_prompter.messages.isEmpty());
    QVERIFY(s.modified());
    const QList<EntryRow> &rows = s.entryRows();
    QCOMPARE(rows[0].value(1), units(40000));
    QCOMPARE(rows[0].value(2), units(50000));
    QCOMPARE(rows[0].value(3), units(60000));
    QVERIFY(rows[0].value(4).isZero());
    // Not stored in April: the balances are 0, what was typed there is gone, the rest stays.
    QVERIFY(rows[1].value(1).isZero());
    QCOMPARE(rows[1].value(4), units(5000));
    QVERIFY(s.close());

    ReportIdentity january = may;
    january.period = 1;
    ReportSession first(*m_ctx, &m_prompter);
    QVERIFY(first.open(january));
    QVERIFY(!first.carryOverAvailable());
    QVERIFY(first.close());
}

void TestReportSession::deleteRemovesReportAndMarker()
{
    const ReportIdentity id = identityOf(sampleReport(12));
    QVERIFY(!stored(id).isEmpty());
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    s.storeValue(0, 1, units(1));
    QVERIFY(s.deleteReport());
    QVERIFY(!s.isOpen());
    QVERIFY(!s.modified());
    QVERIFY(stored(id).isEmpty());
    QVERIFY(!markerExists(id));
    // Nothing is written for a report that is no longer open.
    QVERIFY(!s.saveReport());
    QVERIFY(!s.clearTable());
    QVERIFY(stored(id).isEmpty());
    // Another institution's report of the same form is untouched.
    QVERIFY(!stored(identityOf(sampleReport(12, 701))).isEmpty());
}

void TestReportSession::failedSaveKeepsOldReport()
{
    const ReportIdentity id = identityOf(sampleReport(62));
    const ReportRows before = stored(id);
    QVERIFY(before.size() > 2);

    // A write that fails half-way: the second record of a row breaks the unique key after the
    // old records were deleted and some new ones added.
    ReportRows changed = before;
    for (ReportRow &r : changed)
        r.values[0] = units(1);
    changed.append(changed.first());
    data::DataContext ctx;
    ReportStore store(ctx, id);
    const auto written = store.replace(changed);
    QVERIFY(!written);
    QCOMPARE(written.error().code, runtime::ErrorCode::DuplicateKey);

    QVERIFY(same(stored(id), before));

    // A save stopped through its progress after two records: nothing of it is written, and the
    // progress heard the number of rows and the row id of each record written.
    struct StopAfterTwo final : runtime::Progress
    {
        void setTotal(qint64 t) override { total = t; }
        void step(qint64 d, const QString &text) override
        {
            done = d;
            texts.append(text);
        }
        bool cancelled() const override { return done >= 2; }
        qint64 total = 0;
        qint64 done = 0;
        QStringList texts;
    } progress;
    changed.removeLast();
    const auto stopped = store.replace(changed, &progress);
    QVERIFY(!stopped);
    QCOMPARE(stopped.error().code, runtime::ErrorCode::Cancelled);
    QCOMPARE(progress.total, qint64(changed.size()));
    QCOMPARE(progress.texts,
             (QStringList{QString::number(changed[0].rowId), QString::number(changed[1].rowId)}));
    QVERIFY(same(stored(id), before));
}

void TestReportSession::lockedFileRefusesEveryWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("save report") << u"saveReport"_s << u"Отчет не сохранен"_s;
    QTest::newRow("save table") << u"saveTable"_s << u"Таблица не записана"_s;
    QTest::newRow("save empty") << u"saveEmptyReport"_s << u"Пустой отчет не сохранен"_s;
    QTest::newRow("delete") << u"deleteReport"_s << u"Отчет не удален"_s;
    QTest::newRow("save on leaving") << u"leave"_s << u"Отчет не сохранен"_s;
}

void TestReportSession::lockedFileRefusesEveryWrite()
{
    // Another writer holds the file: the operation is refused and reported in place of any
    // success, the session keeps the report (modified, marker held) for another try, and the
    // file keeps the old report.
    QFETCH(QString, operation);
    QFETCH(QString, message);
    const ReportIdentity id = identityOf(sampleReport(62));
    const ReportRows before = stored(id);

    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(id));
    s.storeValue(0, 1, units(123000));
    data::DataContext holderCtx;
    holderCtx.names().setOtchetFileName(id.year, int(id.form));
    QVERIFY(holderCtx.open(data::FileId::otchet));
    runtime::store::KeyedFile &holder = holderCtx.file(data::FileId::otchet);
    QVERIFY(holder.begin());
    QVERIFY(holder.setPhysical());
    QVERIFY(holder.next());
    QVERIFY(holder.put());

    const auto wait = runtime::store::KeyedFile::shareWait();
    runtime::store::KeyedFile::setShareWait(std::chrono::milliseconds(100));
    m_prompter.reset();
    m_prompter.answers = {1}; // "&Да" when leaving asks to save
    bool ok = true;
    if (operation == u"saveReport")
        ok = bool(s.saveReport());
    else if (operation == u"saveTable")
        ok = bool(s.saveTable());
    else if (operation == u"saveEmptyReport")
        ok = bool(s.saveEmptyReport());
    else if (operation == u"deleteReport")
        ok = bool(s.deleteReport());
    else
        ok = bool(s.leave());
    runtime::store::KeyedFile::setShareWait(wait);

    QVERIFY(!ok);
    QVERIFY(s.isOpen());
    QVERIFY(s.modified());
    QVERIFY(s.marker()->held());
    QVERIFY(markerExists(id));
    QVERIFY(!m_prompter.messages.isEmpty());
    QVERIFY2(m_prompter.lastText().startsWith(message), qPrintable(m_prompter.lastText()));
    for (const QString &text : m_prompter.texts())
        QVERIFY(!text.startsWith(u"Сохранено"_s));
    QVERIFY(holder.rollback());
    holderCtx.close(data::FileId::otchet);
    QVERIFY(same(stored(id), before));

    // Once the file is free the same session saves.
    QVERIFY(s.saveReport());
    QCOMPARE(stored(id).first().value(1), units(123000));
    QVERIFY(s.close());
}

void TestReportSession::replacedLockFileStopsTheHoldersWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("operation");
    QTest::newRow("removed, then a save") << u"removed"_s << u"saveReport"_s;
    QTest::newRow("a copy moved over it, then a save") << u"copy"_s << u"saveReport"_s;
    QTest::newRow("removed, then a delete") << u"removed"_s << u"deleteReport"_s;
}

// Someone removes the lock file, or moves a copy over it, while a report is open: the next
// holder cannot see that the report is held and is asked about a marker left by a crash. The
// first holder notices before its next write, writes nothing and says so; the second's writes
// and its marker stand.
void TestReportSession::replacedLockFileStopsTheHoldersWrites()
{
    QFETCH(QString, change);
    QFETCH(QString, operation);
    const ReportIdentity id = identityOf(sampleReport(62));
    ReportSession first(*m_ctx, &m_prompter);
    QVERIFY(first.open(id));
    first.storeValue(0, 1, units(111000));
    const QString lock = ReportMarker::lockPath(runtime::fs::workDir() + u"/WWOD.DAT"_s);
    QVERIFY(QFileInfo::exists(lock));
    if (change == u"removed") {
        QVERIFY(QFile::remove(lock));
    } else {
        QVERIFY(QFile::copy(lock, lock + u".copy"_s));
        QVERIFY(QFile::remove(lock));
        QVERIFY(QFile::rename(lock + u".copy"_s, lock));
    }

    data::DataContext otherCtx;
    test::ScriptedPrompter other;
    other.fallback = 2; // "&Продолжить" over what looks like the marker of a crash
    ReportSession second(otherCtx, &other);
    QCOMPARE(second.open(id), ReportSession::Opening::Opened);
    second.storeValue(0, 1, units(222000));
    QVERIFY(second.saveReport());

    m_prompter.reset();
    const bool written =
        operation == u"saveReport" ? bool(first.saveReport()) : bool(first.deleteReport());
    QVERIFY(!written);
    QVERIFY2(m_prompter.lastText().contains(lock) &&
                 m_prompter.lastText().contains(u"Ничего не записано"_s),
             qPrintable(m_prompter.lastText()));
    QCOMPARE(stored(id).first().value(1), units(222000));
    // Closing, the first leaves alone the marker that is no longer its own.
    QVERIFY(first.close());
    QVERIFY(markerExists(id));
    QVERIFY(second.close());
    QVERIFY(!markerExists(id));
}

void TestReportSession::totalsComputedAndChecked()
{
    ReportSession s(*m_ctx, &m_prompter);
    QVERIFY(s.open(newReport(12)));
    QVERIFY(s.hasCalculations());
    // Rows 1.1 to 1.3: men and women; the totals are computed.
    for (int i = 1; i <= 3; ++i) {
        EntryRow row = s.entryRows()[i];
        row.values[1] = units(i * 1000);
        row.values[2] = units(i * 2000);
        s.putRow(i, row);
    }
    QVERIFY(s.calculateTotals());
    QVERIFY(s.modified());
    QCOMPARE(s.entryRows()[2].value(1), units(6000));
    QCOMPARE(s.entryRows()[0].value(1), units(18000));
    QCOMPARE(s.entryRows()[0].value(2), units(6000));
    // The totals are in the whole report at once, not only on the screen.
    const ReportRow *total = findRow(s.reportRows(), s.entryRows()[0].rowId);
    QVERIFY(total);
    QCOMPARE(total->value(1), units(18000));
    auto failures = s.checkReport();
    QVERIFY(failures);
    QVERIFY2(failures->isEmpty(),
             qPrintable(failures->isEmpty() ? QString() : failures->first().text));

    // More first-time diagnoses than cases in row 1.2: the on-line check marks the row and
    // says why; the whole-report check finds the same rule.
    EntryRow row = s.entryRows()[2];
    row.values[3] = units(7000);
    s.putRow(2, row);
    m_prompter.reset();
    const RowOnlineCheck::Outcome outcome = s.checkRow(2, false);
    QVERIFY(outcome.failed);
    QCOMPARE(s.entryRows()[2].error, u"?"_s);
    QCOMPARE(m_prompter.messages.size(), 1);
    QVERIFY(m_prompter.lastText().startsWith(u"Не выполнено условие|"_s));
    failures = s.checkReport();
    QVERIFY(failures);
    int columnRule2 = 0;
    for (const ControlFailure &f : *failures)
        columnRule2 += f.kind == RuleKind::Column && f.ruleId == 2 ? 1 : 0;
    QCOMPARE(columnRule2, 1);
    QVERIFY(s.close());
}

QTEST_GUILESS_MAIN(TestReportSession)
#include "test_reportsession.moc"
