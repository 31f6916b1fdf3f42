// The number fields of every window, typed key by key as a person types: a number beyond the
// field's range, or one that is no whole number, is refused where it was typed with the range in
// words, stays in the field as typed and selected, and nothing is used or stored. The level of
// care assigned from the report list is read back from the institutions file's bytes.

#include "analysis/common/ui/RankTableWindow.h"
#include "analysis/crosssections/ui/CrossSectionWindow.h"
#include "analysis/ratings/ui/RatingWindow.h"
#include "analysis/ui/CompletenessWindow.h"
#include "analysis/ui/ReportListWindow.h"
#include "analysis/ui/SubmittedReportsWindow.h"
#include "app/IniPath.h"
#include "app/ProcedureTable.h"
#include "entry/ui/IntraFormRunWindow.h"
#include "runtime/ini/IniFile.h"
#include "runtime/report/PageSink.h"
#include "runtime/ui/Controls.h"
#include "shell/ui/MainFrame.h"
#include "tests/analysis/ui/WindowTestSupport.h"
#include "tests/support/DemoWorkDir.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace zemor;
using namespace Qt::StringLiterals;

namespace {

constexpr qint32 institution = 101;

// The level of care of the institution, decoded from the bytes of its record in "BOLN.DAT":
// the institution code is a 32-bit little-endian number at offset 0, the level a packed decimal
// of 3 digits in 2 bytes at offset 59 (the high half of the first byte is the sign). -1 when
// the record cannot be read.
int storedLevel(qint32 code)
{
    const QByteArray path = QFile::encodeName(QDir(runtime::fs::workDir()).filePath(u"BOLN.DAT"_s));
    sqlite3 *db = nullptr;
    int level = -1;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT data FROM records", -1, &select, nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(select, 0));
                if (!p || sqlite3_column_bytes(select, 0) < 61)
                    continue;
                const qint32 unicod = qint32(quint32(p[0]) | quint32(p[1]) << 8 |
                                             quint32(p[2]) << 16 | quint32(p[3]) << 24);
                if (unicod != code)
                    continue;
                const int magnitude = (p[59] & 0x0F) * 100 + (p[60] >> 4) * 10 + (p[60] & 0x0F);
                level = (p[59] >> 4) != 0 ? -magnitude : magnitude;
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return level;
}

// The text line of a field, whatever kind of field it is.
QLineEdit *lineOf(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line;
    return field ? field->findChild<QLineEdit *>() : nullptr;
}

} // namespace

class TestNumberFields : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    test::NoDesktop m_desktop;

    // One window of the case, open over the demo.
    struct Run : test::WindowRun
    {
        std::unique_ptr<runtime::ini::IniFile> ini;
        analysis::ui::CrossSectionCall call;
        std::unique_ptr<QWidget> window;
        Run(test::NoDesktop *desktop, const QString &pdf) : WindowRun(desktop, pdf, test::demoYear)
        {
            choices->form = {7, u"Оперативные сведения"_s, u"7-мес"_s,
                             zemor::data::PeriodKind::Month};
        }
        void open(const QString &which);
    };

private Q_SLOTS:
    void initTestCase()
    {
        const QString failed = test::buildDemoWorkDir(m_dir);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void outOfRangeRefusedWhereTyped_data();
    void outOfRangeRefusedWhereTyped();
    void levelOfCareStoredAsTyped();
};

void TestNumberFields::Run::open(const QString &which)
{
    if (which == u"report list") {
        window.reset(analysis::ui::ReportListWindow::run(context, services(), true));
    } else if (which == u"rating") {
        window.reset(analysis::ui::RatingWindow::run(context, services(), {}, true));
    } else if (which == u"completeness") {
        window.reset(analysis::ui::CompletenessWindow::run(context, services(), true));
    } else if (which == u"submitted reports") {
        window.reset(analysis::ui::SubmittedReportsWindow::run(context, services(), true));
    } else if (which == u"cross-section") {
        call.formName = u"Оперативные сведения"_s;
        call.form = 7;
        call.from = 3;
        call.to = 3;
        call.periodKind = zemor::data::PeriodKind::Month;
        window = std::make_unique<analysis::ui::CrossSectionWindow>(context, services(), call);
    } else if (which == u"rank table") {
        analysis::RankTableSource source;
        source.districtCodes = true;
        source.year = test::demoYear;
        source.title = u"Охват осмотрами"_s;
        for (int d = 1; d <= 4; ++d)
            source.lines.append({u"район %1"_s.arg(d), runtime::Decimal(d * 10), d, {}, {}});
        window = std::make_unique<analysis::ui::RankTableWindow>(services(), source);
    } else if (which == u"control run") {
        window = std::make_unique<entry::ui::IntraFormRunWindow>(context, state, prompter, choices,
                                                                 *printer, QDate(2025, 4, 10));
    } else if (which == u"frame") {
        ini = std::make_unique<runtime::ini::IniFile>(app::iniFilePath());
        auto frame = std::make_unique<shell::ui::MainFrame>(
            state, context, prompter, *ini, app::procedureTable({state, prompter, &office}));
        frame->initialize(test::demoYear);
        window = std::move(frame);
    }
    if (window)
        window->show();
}

void TestNumberFields::outOfRangeRefusedWhereTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("command"); // the button that uses the number, or "Enter"
    QTest::addColumn<QString>("refusal");

    const QString level = u"Введите уровень медицинской помощи от 0 до 255"_s;
    const QString year = u"Введите год от 1900 до 2999"_s;
    const QString period = u"Введите период от 0 до 9999"_s;
    const QString month = u"Введите месяц от 0 до 12"_s;
    QTest::newRow("level of care 300")
        << u"report list"_s << u"?LOC_SUBVID"_s << u"300"_s << u"?BUTTON14"_s << level;
    QTest::newRow("level of care 2.5, chosen in the list")
        << u"report list"_s << u"?LOC_SUBVID"_s << u"2.5"_s << u"?BUTTON14:2"_s << level;
    QTest::newRow("report list year")
        << u"report list"_s << u"?GLOBYEAR"_s << u"20255"_s << u"?OK"_s << year;
    QTest::newRow("report list first period")
        << u"report list"_s << u"?MES1"_s << u"12345"_s << u"?OK"_s << period;
    QTest::newRow("report list code sought")
        << u"report list"_s << u"?POISKKODLPU"_s << u"1,5"_s << u"?POISKKOD_LPU"_s
        << u"Введите код ЛПУ от 0 до 999999999"_s;
    QTest::newRow("rating year") << u"rating"_s << u"?YEAR1"_s << u"20255"_s << u"?OK_1"_s << year;
    QTest::newRow("rating month") << u"rating"_s << u"?MES2"_s << u"123"_s << u"?OK_1"_s << month;
    QTest::newRow("completeness month 13")
        << u"completeness"_s << u"?MES"_s << u"13"_s << u"?OK1"_s << u"Введите месяц от 1 до 12"_s;
    QTest::newRow("completeness month 1.5, Enter") << u"completeness"_s << u"?MES_"_s << u"1.5"_s
                                                   << u"Enter"_s << u"Введите месяц от 1 до 12"_s;
    QTest::newRow("submitted reports last period")
        << u"submitted reports"_s << u"?MES2"_s << u"12345"_s << u"?OK"_s << period;
    QTest::newRow("cross-section year")
        << u"cross-section"_s << u"?LOCYEAR"_s << u"20255"_s << u"?PLUSSWOD"_s << year;
    QTest::newRow("cross-section series") << u"cross-section"_s << u"?DINMES2"_s << u"123456789"_s
                                          << u"?DINRJD"_s << u"Введите период от 0 до 99999999"_s;
    QTest::newRow("rank table count") << u"rank table"_s << u"?KOLDIAP"_s << u"7"_s << u"?RASH1"_s
                                      << u"Введите число диапазонов от 1 до 5"_s;
    QTest::newRow("control run month")
        << u"control run"_s << u"?MES2"_s << u"123"_s << u"?OK"_s << month;
    QTest::newRow("frame year") << u"frame"_s << u"?GLOBYEAR"_s << u"20266"_s << u"?BUTTON1"_s
                                << year;
}

void TestNumberFields::outOfRangeRefusedWhereTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, command);
    QFETCH(QString, refusal);

    Run run(&m_desktop, m_dir.filePath(u"pages.pdf"_s));
    run.open(window);
    QVERIFY(run.window);
    QWidget *w = run.window.get();
    auto *box = runtime::ui::findControl<QWidget>(w, field);
    QVERIFY2(box, qPrintable(field));
    QLineEdit *line = lineOf(box);
    QVERIFY(line);
    const int levelBefore = storedLevel(institution);
    const int yearBefore = run.state.globYear;
    run.prompter.reset();

    // Whatever else comes up is closed and counted: nothing is to come.
    int others = 0;
    test::WindowWatch watch(
        [w](QWidget *other) { return other != w && other->isWindow() && other->isModal(); },
        [&](QWidget *other) {
            ++others;
            other->close();
        });
    box->setFocus();
    line->selectAll();
    QTest::keyClicks(box, typed);
    QCOMPARE(line->text(), typed); // nothing typed is dropped
    if (command == u"Enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        auto *button = runtime::ui::findControl<QAbstractButton>(w, command);
        QVERIFY2(button, qPrintable(command));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QCOMPARE(run.prompter.texts(), QStringList{refusal});
    QCOMPARE(line->text(), typed);
    QCOMPARE(line->selectedText(), typed);
    QCOMPARE(w->focusWidget(), box);
    QCOMPARE(others, 0);
    QCOMPARE(storedLevel(institution), levelBefore);
    QCOMPARE(int(run.state.globYear), yearBefore);
    if (auto *frame = qobject_cast<shell::ui::MainFrame *>(w))
        QVERIFY(frame->procedureWindows().isEmpty());
}

// "Присвоить ЛПУ" stores the level typed, all three digits of it, for the marked institution;
// a level beyond the range leaves the stored one as it was.
void TestNumberFields::levelOfCareStoredAsTyped()
{
    Run run(&m_desktop, m_dir.filePath(u"level.pdf"_s));
    run.open(u"report list"_s);
    auto *list = qobject_cast<analysis::ui::ReportListWindow *>(run.window.get());
    QVERIFY(list);
    int row = 0;
    while (row < list->list().entries().size() &&
           list->list().entries()[row].institution != institution)
        ++row;
    QVERIFY(row < list->list().entries().size());
    list->toggleMark(row);
    auto *level = runtime::ui::findControl<QWidget>(list, u"?LOC_SUBVID");
    auto *assign = runtime::ui::findControl<QAbstractButton>(list, u"?BUTTON14");
    QVERIFY(level && assign);

    for (const auto &[typed, stored] :
         {std::pair{u"255"_s, 255}, std::pair{u"300"_s, 255}, std::pair{u"7"_s, 7}}) {
        run.prompter.reset();
        level->setFocus();
        lineOf(level)->selectAll();
        QTest::keyClicks(level, typed);
        QTest::mouseClick(assign, Qt::LeftButton);
        QCOMPARE(storedLevel(institution), stored);
        QCOMPARE(run.prompter.messages.size(), typed == u"300" ? 1 : 0);
    }
}

QTEST_MAIN(TestNumberFields)
#include "test_numberfields.moc"
