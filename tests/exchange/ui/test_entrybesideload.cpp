// Report entry keeps its report through a change of form that the user cancels, while another
// program loads the same report or another window opens it: the window holds the report the
// whole time, so the other writer is refused, and the window's save after the cancel writes the
// report it read and what was typed, never over what someone else stored meanwhile.
//
// The other program is this test run again: "--load <working directory> <folder>" loads every
// exchange file of the folder as the exchange load does, answering "ДА" to every question, and
// writes "loaded <reports> in use <reports>".

#include "data/records/OtchetRecord.h"
#include "entry/ReportSession.h"
#include "entry/ui/EnterReports.h"
#include "entry/ui/EntryWindow.h"
#include "exchange/ImportReports.h"
#include "runtime/ui/Controls.h"
#include "shell/AppState.h"
#include "support/ScriptedChoices.h"
#include "support/ScriptedPrompter.h"
#include "tests/entry/EntryFixture.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoReports.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace zemor;
using namespace Qt::StringLiterals;
using data::OtchetRecord;
using test::demoYear;

namespace {

constexpr qint64 form = 7;
constexpr qint32 period = 3;
constexpr qint32 institution = 301;

int loadInChild(const QString &workDir, const QString &folder)
{
    runtime::fs::setWorkDir(workDir);
    auto scan = exchange::ImportReports::scan(folder, false);
    if (!scan)
        return 2;
    data::DataContext ctx;
    test::ScriptedPrompter yes; // "ДА" to every question
    exchange::ImportReports importer(ctx, yes, demoYear);
    if (!importer.name(*scan))
        return 3;
    for (exchange::ImportEntry &e : scan->entries)
        e.mark = exchange::ImportEntry::Marked;
    const exchange::ImportOutcome out = importer.loadAll(scan->entries, scan->institutions);
    std::printf("loaded %d in use %d\n", out.reportsLoaded, int(out.inUse.size()));
    std::fflush(stdout);
    return 0;
}

// The report's records of form 7, month 3, sorted by their bytes.
QByteArrayList storedReport()
{
    data::DataContext ctx;
    return test::storedRecords(ctx, demoYear, form, [](const OtchetRecord &r) {
        return r.codUch() == institution && r.mes() == period;
    });
}

// Report entry's choices answered from the fields; the form list runs `meanwhile` while it is
// open, before it answers.
struct Choices : test::ScriptedChoices
{
    shell::AppState state;
    std::function<void()> meanwhile;

    std::optional<shell::ui::FormChoice> chooseForm(int year, QWidget *parent) override
    {
        if (meanwhile)
            std::exchange(meanwhile, {})();
        return test::ScriptedChoices::chooseForm(year, parent);
    }
};

} // namespace

class TestEntryBesideLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cancelledChangeOfFormKeepsTheReport_data();
    void cancelledChangeOfFormKeepsTheReport();
};

void TestEntryBesideLoad::cancelledChangeOfFormKeepsTheReport_data()
{
    QTest::addColumn<QString>("other"); // who wants the report while the form list is open
    QTest::newRow("a load in another program") << u"load"_s;
    QTest::newRow("another entry window") << u"window"_s;
}

void TestEntryBesideLoad::cancelledChangeOfFormKeepsTheReport()
{
    QFETCH(QString, other);
    test::WorkDir work(true);
    work.makeDir(u"in"_s);
    const QByteArrayList before = storedReport();
    QVERIFY(!before.isEmpty());
    // The load's report: 40 rows, every first value 777.
    QList<QByteArray> fresh;
    for (int row = 1; row <= 40; ++row) {
        QByteArray bytes = before.first();
        OtchetRecord r(bytes);
        r.setUnicodStr(qint16(row));
        QVERIFY(r.setData(1, runtime::Decimal::fromUnits(777, 0)));
        fresh.append(bytes);
    }
    QVERIFY(test::writeExchange(work.filePath(u"in/r.dat"_s), fresh));

    const tools::DemoInstitution *inst = nullptr;
    for (const tools::DemoInstitution &i : tools::demoReference().institutions)
        inst = i.code == institution ? &i : inst;
    QVERIFY(inst);
    auto choices = std::make_shared<Choices>();
    choices->state.globYear = demoYear;
    choices->state.globYearS = tools::demoYears().first();
    choices->state.globYearE = tools::demoYears().last();
    const tools::DemoForm *f = tools::demoCatalogue().form(form);
    choices->form = shell::ui::FormChoice{int(form), f->name, f->designation, f->periodKind()};
    choices->period = period;
    choices->district = shell::PickedEntry{inst->district, u"район"_s};
    choices->institution = shell::PickedEntry{inst->code, inst->name};

    test::ScriptedPrompter prompter;
    data::DataContext ctx;
    QPointer<QWidget> window = entry::ui::EnterReports::interactive(
        ctx, {choices->state, prompter, nullptr, choices, nullptr}, true);
    QVERIFY(window);
    auto *entry = qobject_cast<entry::ui::EntryWindow *>(window);
    QVERIFY(entry);
    const entry::ReportIdentity id = entry->report().id;
    QCOMPARE(id.institution, institution);
    QCOMPARE(id.period, period);

    // "Форма", "Сохранить отчет ?" "&Нет"; while the form list is open the other one comes;
    // then nothing is chosen (Esc).
    QString outcome;
    choices->meanwhile = [&] {
        if (other == u"load") {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"--load"_s, work.path(), work.filePath(u"in"_s)});
            if (child.waitForFinished(120000))
                outcome = QString::fromLatin1(child.readAllStandardOutput().trimmed());
            return;
        }
        test::ScriptedPrompter beside;
        data::DataContext besideCtx;
        entry::ReportSession second(besideCtx, &beside);
        const auto opened = second.open(id);
        outcome = !opened ? opened.error().message
                  : *opened == entry::ReportSession::Opening::Refused
                      ? u"refused: "_s + beside.lastText()
                      : u"opened"_s;
    };
    choices->form = shell::ui::FormChoice{};
    prompter.reset();
    prompter.answers = {2};
    QTest::mouseClick(runtime::ui::findControl<QPushButton>(entry, u"?NEWFORM"), Qt::LeftButton);
    QVERIFY(!choices->meanwhile);
    QCOMPARE(prompter.texts(), QStringList{u"Сохранить отчет ?"_s});
    if (other == u"load")
        QCOMPARE(outcome, u"loaded 0 in use 1"_s);
    else
        QCOMPARE(outcome, u"refused: "_s + entry::ReportSession::inUseNowText(
                                               entry::ReportMarker::Holder::Entry));
    QCOMPARE(storedReport(), before);
    QVERIFY(window && window->isVisible());

    // One value changed, "Сохранить отчет": the report as read, with the change.
    QSet<int> storedRows;
    for (QByteArray bytes : before)
        storedRows.insert(OtchetRecord(bytes).unicodStr());
    const QList<entry::EntryRow> &rows = entry->session().entryRows();
    int edited = 0;
    while (edited < rows.size() && !storedRows.contains(rows[edited].rowId))
        ++edited;
    QVERIFY(edited < rows.size());
    const int rowId = rows[edited].rowId;
    const runtime::Decimal typed =
        runtime::Decimal::fromUnits(rows[edited].value(1).toInt64() + 5, 0);
    entry->session().storeValue(edited, 1, typed);
    prompter.reset();
    QTest::mouseClick(runtime::ui::findControl<QPushButton>(entry, u"?SAVEOTH"), Qt::LeftButton);
    QCOMPARE(prompter.texts().last(), u"ЗАПИСАНО ."_s);
    const QByteArrayList after = storedReport();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        QByteArray wasBytes = before[i];
        QByteArray nowBytes = after[i];
        const OtchetRecord was(wasBytes);
        const OtchetRecord now(nowBytes);
        QCOMPARE(now.unicodStr(), was.unicodStr());
        for (int n = 1; n <= entry::valueCount; ++n)
            QCOMPARE(now.data(n), now.unicodStr() == rowId && n == 1 ? typed : was.data(n));
    }
    prompter.fallback = 2;
    window->close();
    QTRY_VERIFY(!window);
    QVERIFY(!test::markerExists(id));
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
        QCoreApplication app(argc, argv);
        return loadInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestEntryBesideLoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_entrybesideload.moc"
