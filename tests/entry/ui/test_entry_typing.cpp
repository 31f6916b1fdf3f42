// Typing values in report entry, headless: in place in the entry list (Tab along the row, Enter
// down the column, text the picture cannot read refused with a beep and its reason) and in the
// row form (only the fields the user changed read back, every value shown whole, a field entered
// from the keyboard typed over). A value that is not typed over keeps every digit it has,
// whatever its picture shows. What was typed is read back from the data file's bytes.

#include "data/DataContext.h"
#include "entry/ReportStore.h"
#include "entry/ui/EntryWindow.h"
#include "entry/ui/RowEntryForm.h"
#include "runtime/ui/Controls.h"
#include "runtime/ui/ListBinding.h"
#include "shell/AppState.h"
#include "shell/ui/PeriodWindow.h"
#include "support/ReportBytes.h"
#include "support/ScriptedChoices.h"
#include "support/ScriptedPrompter.h"
#include "tests/entry/EntryFixture.h"
#include "tests/entry/ui/WhenModal.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoOutputs.h"
#include "tools/DemoSummaries.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace zemor;
using namespace zemor::entry;
using namespace zemor::entry::ui;
using namespace Qt::StringLiterals;
using runtime::Decimal;
using runtime::ui::findControl;

namespace {

using test::demoYear;
using test::stored;
using test::whenModal;

// Form 7 ("7-мес", one table of four columns: three "@n_9", the fourth with the default
// "@n_12"), January, of the first institution of the demo; row 1.1 is the second row.
constexpr int rowOneOne = 1;
constexpr int rowOneOneId = 2;

ReportIdentity form7Report()
{
    const tools::DemoInstitution &inst = tools::demoReference().institutions.first();
    return ReportIdentity{demoYear, 7, inst.code, inst.district, data::PeriodKind::Month, 1};
}

Decimal dec(const QString &text)
{
    return *Decimal::fromString(text);
}

// Stores the report as row 1.1 with these values, nothing else.
bool storeRowOneOne(const QList<Decimal> &values)
{
    ReportRow row;
    row.rowId = rowOneOneId;
    row.table = 1000;
    for (int n = 0; n < values.size(); ++n)
        row.values[size_t(n)] = values[n];
    data::DataContext ctx;
    ReportStore store(ctx, form7Report());
    return bool(store.replace({row}));
}

QLineEdit *editorOf(QTableView *list)
{
    return qobject_cast<QLineEdit *>(list->indexWidget(list->currentIndex()));
}

// The entry list's column of value n.
int listColumn(int valueNumber)
{
    return 3 + valueNumber;
}

// A double click on the cell, as a person opens an edit in place.
void doubleClickCell(QTableView *list, int row, int column)
{
    list->scrollTo(list->model()->index(row, column));
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// The data file of a form in the demo year, as it lies on disk.
QString dataFile(int form)
{
    return QDir(runtime::fs::workDir())
        .filePath(u"%1/F%2.dat"_s.arg(demoYear).arg(form, 4, 10, QChar(u'0')));
}

// Value n of a stored row, decoded from the file's bytes; "none" when the row is not stored once.
QString storedValue(const ReportIdentity &id, int rowId, int valueNumber)
{
    const test::RawReportRow row =
        test::rawReportRow(dataFile(int(id.form)), id.institution, id.period, rowId);
    return row.values.isEmpty() ? u"none"_s : row.values[valueNumber - 1];
}

// The keys of a person: to the widget that has the focus.
void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

class TestEntryTyping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void inPlaceAlongTheRowReachesRowFormAndFile();
    void inPlaceReadsOnlyWhatWasTyped_data();
    void inPlaceReadsOnlyWhatWasTyped();
    void rowFormReadsOnlyChangedFields_data();
    void rowFormReadsOnlyChangedFields();
    void inPlaceAtThePictureEdge_data();
    void inPlaceAtThePictureEdge();
    void rowFormCorrectedFromTheKeyboard_data();
    void rowFormCorrectedFromTheKeyboard();
    void columnWithoutDescriptionKeepsItsPlaces();
    void dailyFormAfterMonthlyTakesTheYearTyped();

private:
    // The entry window on form 7's report (or `id`), shown.
    std::unique_ptr<EntryWindow> openWindow(std::shared_ptr<shell::ui::Choices> choices = {});
    std::unique_ptr<EntryWindow> openWindow(const ReportIdentity &id, const QString &formCodeText,
                                            std::shared_ptr<shell::ui::Choices> choices = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    test::ScriptedPrompter m_prompter;
    shell::AppState m_state;
    std::unique_ptr<data::DataContext> m_ctx;
};

void TestEntryTyping::init()
{
    // Every edit ends once, in the view that opened it.
    QTest::failOnWarning(QRegularExpression(u"does not belong to this view"_s));
    m_dir = std::make_unique<QTemporaryDir>();
    const QString failed = test::buildDemoWorkDir(*m_dir);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_prompter.reset();
    m_ctx = std::make_unique<data::DataContext>(&m_prompter);
    m_state = shell::AppState{};
    m_state.globYear = demoYear;
}

void TestEntryTyping::cleanup()
{
    m_ctx.reset();
    m_dir.reset();
}

std::unique_ptr<EntryWindow>
TestEntryTyping::openWindow(std::shared_ptr<shell::ui::Choices> choices)
{
    return openWindow(form7Report(), u"7-мес"_s, std::move(choices));
}

std::unique_ptr<EntryWindow>
TestEntryTyping::openWindow(const ReportIdentity &id, const QString &formCodeText,
                            std::shared_ptr<shell::ui::Choices> choices)
{
    EntryReport report;
    report.id = id;
    report.formCodeText = formCodeText;
    if (const tools::DemoForm *form = tools::demoCatalogue().form(int(id.form)))
        report.formName = form->name;
    report.periodWord = id.periodKind == data::PeriodKind::Month ? u"месяц"_s : u"год"_s;
    report.title = tools::demoReference().institutions.first().name;
    auto window = std::make_unique<EntryWindow>(
        *m_ctx, shell::ui::Services{m_state, m_prompter, nullptr, std::move(choices), nullptr},
        report);
    if (!window->openReport())
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void TestEntryTyping::inPlaceAlongTheRowReachesRowFormAndFile()
{
    // Row 1.1: 30, 10, 20 and 5 typed in place with Tab between them, then Enter. The 5 is
    // stored by the Enter, shown by the row form and kept by its "F2-сохранить".
    const ReportIdentity id = form7Report();
    QVERIFY(storeRowOneOne({}));
    std::unique_ptr<EntryWindow> window = openWindow();
    QVERIFY(window);
    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");

    QStringList formShowed;
    bool formOpened = false;
    auto inspectForm = [&](QWidget *form) {
        formOpened = true;
        for (int n = 1; n <= 4; ++n)
            formShowed << findControl<QLineEdit>(form, u"?QT:DATA%1"_s.arg(n))->text();
        QTest::mouseClick(findControl<QPushButton>(form, u"?BUTTONOK"), Qt::LeftButton);
    };
    whenModal(inspectForm);

    window->editInPlace(rowOneOne, 1);
    const QStringList typed{u"30"_s, u"10"_s, u"20"_s, u"5"_s};
    for (int n = 1; n <= 4; ++n) {
        QTRY_COMPARE(list->currentIndex().column(), 3 + n);
        QTRY_VERIFY(editorOf(list));
        QCOMPARE(list->currentIndex().row(), rowOneOne);
        QLineEdit *editor = editorOf(list);
        QTest::keyClicks(editor, typed[n - 1]);
        QTest::keyClick(editor, n < 4 ? Qt::Key_Tab : Qt::Key_Return);
        // The Enter ends the edit where it is: no row form over a value still being typed.
        QVERIFY2(!formOpened, qPrintable(formShowed.join(u',')));
    }
    QTRY_COMPARE(window->session().entryRows()[rowOneOne].value(4), dec(u"5"_s));
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(window->session().entryRows()[rowOneOne].value(n), dec(typed[n - 1]));
    // Enter went on down the same column; Escape leaves the edit, Enter opens the row form.
    QTRY_VERIFY(editorOf(list));
    QCOMPARE(list->currentIndex().row(), rowOneOne + 1);
    QCOMPARE(list->currentIndex().column(), 7);
    QTest::keyClick(editorOf(list), Qt::Key_Escape);
    QTRY_VERIFY(!editorOf(list));
    window->binding()->selectRow(rowOneOne);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(formOpened);
    QCOMPARE(formShowed, typed);
    QCOMPARE(window->session().entryRows()[rowOneOne].value(4), dec(u"5"_s));

    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?SAVEOTH"), Qt::LeftButton);
    const ReportRows saved = stored(id);
    QCOMPARE(saved.size(), 1);
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(saved.first().value(n), dec(typed[n - 1]));
    QCOMPARE(m_prompter.beeps, 0);
    m_prompter.fallback = 2;
    window->close();
}

void TestEntryTyping::inPlaceReadsOnlyWhatWasTyped_data()
{
    QTest::addColumn<int>("value");      // the value number edited, in row 1.1
    QTest::addColumn<QString>("typed");  // empty: the text shown is left as it is
    QTest::addColumn<QString>("key");    // "enter", "down" or "tab"
    QTest::addColumn<bool>("refused");   // a beep, the edit stays on the cell
    QTest::addColumn<QString>("stored"); // the value afterwards

    // Row 1.1 holds 12, 7, -7.25 (more places than "@n_9" shows) and 1234567890123.5 (wider
    // than "@n_12").
    QTest::newRow("not a number, enter") << 1 << u"12x"_s << u"enter"_s << true << u"12"_s;
    QTest::newRow("not a number, tab") << 2 << u"1-2"_s << u"tab"_s << true << u"7"_s;
    QTest::newRow("not a number, down") << 1 << u"x"_s << u"down"_s << true << u"12"_s;
    QTest::newRow("too wide for the picture")
        << 4 << u"1234567890123"_s << u"enter"_s << true << u"1234567890123.5"_s;
    QTest::newRow("unchanged, rounded by its picture")
        << 3 << QString() << u"enter"_s << false << u"-7.25"_s;
    QTest::newRow("unchanged, wider than its picture")
        << 4 << QString() << u"tab"_s << false << u"1234567890123.5"_s;
    QTest::newRow("typed with grouping blanks")
        << 1 << u"1 234"_s << u"down"_s << false << u"1234"_s;
}

void TestEntryTyping::inPlaceReadsOnlyWhatWasTyped()
{
    QFETCH(int, value);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(bool, refused);
    QFETCH(QString, stored);

    QVERIFY(
        storeRowOneOne({dec(u"12"_s), dec(u"7"_s), dec(u"-7.25"_s), dec(u"1234567890123.5"_s)}));
    std::unique_ptr<EntryWindow> window = openWindow();
    QVERIFY(window);
    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");
    window->editInPlace(rowOneOne, value);
    QTRY_VERIFY(editorOf(list));
    QLineEdit *editor = editorOf(list);
    // The field is given the value whole, never as a row of '#'.
    QVERIFY2(!editor->text().contains(u'#'), qPrintable(editor->text()));
    if (!typed.isEmpty()) {
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }
    QTest::keyClick(editor, key == u"tab"    ? Qt::Key_Tab
                            : key == u"down" ? Qt::Key_Down
                                             : Qt::Key_Return);
    if (refused) {
        QCOMPARE(m_prompter.beeps, 1);
        QTest::qWait(50);
        QCOMPARE(editorOf(list), editor);
        QCOMPARE(list->currentIndex().row(), rowOneOne);
        QCOMPARE(list->currentIndex().column(), 3 + value);
        QCOMPARE(editor->text(), typed);
        QVERIFY(!window->session().modified());
    } else {
        QCOMPARE(m_prompter.beeps, 0);
        // The edit went on to another cell.
        QTRY_VERIFY(list->currentIndex().row() != rowOneOne ||
                    list->currentIndex().column() != 3 + value);
        QCOMPARE(window->session().modified(), !typed.isEmpty());
    }
    QCOMPARE(window->session().entryRows()[rowOneOne].value(value), dec(stored));
    m_prompter.fallback = 2;
    if (editorOf(list))
        QTest::keyClick(editorOf(list), Qt::Key_Escape);
    window->close();
}

void TestEntryTyping::rowFormReadsOnlyChangedFields_data()
{
    QTest::addColumn<QString>("way"); // "f2", "button" or "last" (the last field left forward)
    QTest::newRow("F2") << u"f2"_s;
    QTest::newRow("F2-сохранить") << u"button"_s;
    QTest::newRow("last field left") << u"last"_s;
}

void TestEntryTyping::rowFormReadsOnlyChangedFields()
{
    // Row 1.1 holds 123456789012.5 (wider than "@n_9"), 7, 0 and -7.25 (more places than
    // "@n_12" shows). The user types 4 over the third value and stores the row: the third is
    // read back, the others keep their values exactly, and no field shows '#'.
    QFETCH(QString, way);
    QVERIFY(storeRowOneOne({dec(u"123456789012.5"_s), dec(u"7"_s), Decimal(), dec(u"-7.25"_s)}));
    ReportSession session(*m_ctx, &m_prompter);
    QVERIFY(session.open(form7Report()));
    session.setControlOff(true);
    RowEntryForm form(session, rowOneOne, u"7 форма"_s, m_prompter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QStringList shown;
    for (int n = 1; n <= 4; ++n)
        shown << findControl<QLineEdit>(&form, u"?QT:DATA%1"_s.arg(n))->text();
    QCOMPARE(shown, (QStringList{u"123456789012.5"_s, u"7"_s, u"0"_s, u"-7"_s}));

    auto *third = findControl<QLineEdit>(&form, u"?QT:DATA3"_s);
    third->setFocus();
    third->selectAll();
    QTest::keyClicks(third, u"4"_s);
    if (way == u"f2") {
        QTest::keyClick(third, Qt::Key_F2);
    } else if (way == u"button") {
        QTest::mouseClick(findControl<QPushButton>(&form, u"?BUTTONOK"), Qt::LeftButton);
    } else {
        QTest::keyClick(third, Qt::Key_Tab);
        QTest::keyClick(findControl<QLineEdit>(&form, u"?QT:DATA4"_s), Qt::Key_Tab);
    }
    QCOMPARE(m_prompter.beeps, 0);
    QCOMPARE(session.rowsWrittenBack(), 1);
    const EntryRow &row = session.entryRows()[rowOneOne];
    QCOMPARE(row.value(1), dec(u"123456789012.5"_s));
    QCOMPARE(row.value(2), dec(u"7"_s));
    QCOMPARE(row.value(3), dec(u"4"_s));
    QCOMPARE(row.value(4), dec(u"-7.25"_s));
    form.close();

    session.rowFormClosed();
    QVERIFY(session.saveReport());
    const ReportRows saved = stored(form7Report());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().value(1), dec(u"123456789012.5"_s));
    QCOMPARE(saved.first().value(4), dec(u"-7.25"_s));
    QVERIFY(session.close());
}

void TestEntryTyping::inPlaceAtThePictureEdge_data()
{
    // Value 2 of row 1.1 ("@n_9"), opened by a double click and typed over, then Enter. The
    // field starts with what the row holds ("before", empty: nothing stored); "stored" is what
    // the file holds after saving; a refused value keeps the edit open with the text typed,
    // selected, and says why.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("pasted"); // from the clipboard, not typed key by key
    const QString tooWide = u"Не более 9 цифр"_s;
    const QString whole = u"В графе только целые числа"_s;
    QTest::newRow("correcting a full field") << u"60"_s << u"30"_s << u"30"_s << QString() << false;
    QTest::newRow("into an empty field") << QString() << u"30"_s << u"30"_s << QString() << false;
    QTest::newRow("widest") << u"60"_s << u"999999999"_s << u"999999999"_s << QString() << false;
    QTest::newRow("widest negative")
        << u"60"_s << u"-99999999"_s << u"-99999999"_s << QString() << false;
    QTest::newRow("places that are zeros") << u"60"_s << u"30,0"_s << u"30"_s << QString() << false;
    QTest::newRow("one digit too many")
        << u"60"_s << u"1000000000"_s << u"60"_s << tooWide << false;
    QTest::newRow("ten digits") << u"60"_s << u"1234567890"_s << u"60"_s << tooWide << false;
    QTest::newRow("negative, one digit too many")
        << QString() << u"-999999999"_s << u"0"_s << u"Не более 8 цифр"_s << false;
    QTest::newRow("half a person") << u"60"_s << u"2.5"_s << u"60"_s << whole << false;
    QTest::newRow("a place typed") << u"60"_s << u"1234.5"_s << u"60"_s << whole << false;
    QTest::newRow("pasted with a comma") << u"60"_s << u"1 234,5"_s << u"60"_s << whole << true;
    QTest::newRow("pasted whole") << u"60"_s << u"1 234"_s << u"1234"_s << QString() << true;
}

void TestEntryTyping::inPlaceAtThePictureEdge()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QFETCH(bool, pasted);
    const ReportIdentity id = form7Report();
    QVERIFY(storeRowOneOne({dec(u"12"_s), before.isEmpty() ? Decimal() : dec(before)}));
    std::unique_ptr<EntryWindow> window = openWindow();
    QVERIFY(window);
    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");
    auto *reason = findControl<QLabel>(window.get(), u"?REFUSAL");
    QVERIFY(reason);

    doubleClickCell(list, rowOneOne, listColumn(2));
    QTRY_VERIFY(editorOf(list));
    QLineEdit *editor = editorOf(list);
    QCOMPARE(editor->selectedText(), before.isEmpty() ? u"0"_s : before);
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(editor, typed);
    }
    QCOMPARE(editor->text(), typed); // nothing typed is dropped
    QTest::keyClick(editor, Qt::Key_Return);
    if (refusal.isEmpty()) {
        QTRY_VERIFY(list->currentIndex().row() != rowOneOne);
        QVERIFY(reason->text().isEmpty());
        QCOMPARE(m_prompter.beeps, 0);
        QTest::keyClick(editorOf(list), Qt::Key_Escape);
    } else {
        QCOMPARE(m_prompter.beeps, 1);
        QCOMPARE(editorOf(list), editor);
        QCOMPARE(editor->text(), typed);
        QCOMPARE(editor->selectedText(), typed);
        QCOMPARE(reason->text(), refusal);
        QVERIFY(reason->isVisibleTo(window.get()));
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    QTRY_VERIFY(!editorOf(list));
    QCOMPARE(reason->text(), QString()); // the refusal went with the edit

    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?SAVEOTH"), Qt::LeftButton);
    QCOMPARE(storedValue(id, rowOneOneId, 2), stored);
    QCOMPARE(storedValue(id, rowOneOneId, 1), u"12"_s);
    m_prompter.fallback = 2;
    window->close();
}

void TestEntryTyping::rowFormCorrectedFromTheKeyboard_data()
{
    // Row 1.1 holds 12, 60, 5 and 7. The row form opens on it by Enter in the list; the second
    // value is reached from the row code by `key` (Up: from the third value), typed over and
    // stored with F2. Then the row code, which has the focus again, is typed over with "1".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("refusal");
    for (const QString &key : {u"tab"_s, u"enter"_s, u"down"_s, u"up"_s})
        QTest::newRow(qPrintable(u"60 corrected to 30, "_s + key))
            << key << u"30"_s << u"30"_s << QString();
    QTest::newRow("widest") << u"tab"_s << u"999999999"_s << u"999999999"_s << QString();
    QTest::newRow("widest negative") << u"enter"_s << u"-99999999"_s << u"-99999999"_s << QString();
    QTest::newRow("one digit too many")
        << u"down"_s << u"1000000000"_s << u"60"_s << u"Не более 9 цифр"_s;
    QTest::newRow("half a person")
        << u"tab"_s << u"2.5"_s << u"60"_s << u"В графе только целые числа"_s;
    QTest::newRow("a place typed")
        << u"enter"_s << u"1 234,5"_s << u"60"_s << u"В графе только целые числа"_s;
}

void TestEntryTyping::rowFormCorrectedFromTheKeyboard()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    const ReportIdentity id = form7Report();
    QVERIFY(storeRowOneOne({dec(u"12"_s), dec(u"60"_s), dec(u"5"_s), dec(u"7"_s)}));
    std::unique_ptr<EntryWindow> window = openWindow();
    QVERIFY(window);
    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");
    window->binding()->selectRow(rowOneOne);
    list->setFocus();

    bool inspected = false;
    whenModal([&](QWidget *form) {
        inspected = true;
        auto *rowCode = findControl<QLineEdit>(form, u"?QT:CODSTR");
        auto *second = findControl<QLineEdit>(form, u"?QT:DATA2");
        auto *reason = findControl<QLabel>(form, u"?REFUSAL");
        QVERIFY(reason);
        QTRY_COMPARE(QApplication::focusWidget(), rowCode); // once the form is active
        const Qt::Key move = key == u"tab"     ? Qt::Key_Tab
                             : key == u"enter" ? Qt::Key_Return
                                               : Qt::Key_Down;
        if (key == u"up") {
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_Tab);
            press(Qt::Key_Up);
        } else {
            press(move);
            press(move);
        }
        QCOMPARE(QApplication::focusWidget(), second);
        QCOMPARE(second->selectedText(), u"60"_s);
        type(typed);
        QCOMPARE(second->text(), typed);
        press(Qt::Key_F2);
        if (!refusal.isEmpty()) {
            QCOMPARE(m_prompter.beeps, 1);
            QCOMPARE(QApplication::focusWidget(), second);
            QCOMPARE(second->selectedText(), typed);
            QCOMPARE(reason->text(), refusal);
            return;
        }
        QCOMPARE(m_prompter.beeps, 0);
        QVERIFY(reason->text().isEmpty());
        // Back on the row code, its text selected: the next code typed replaces it.
        QCOMPARE(QApplication::focusWidget(), rowCode);
        QCOMPARE(rowCode->selectedText(), u"1.1"_s);
        type(u"1"_s);
        QCOMPARE(rowCode->text(), u"1"_s);
        press(Qt::Key_Return);
        QCOMPARE(qobject_cast<RowEntryForm *>(form)->currentRow(), 0);
        QCOMPARE(QApplication::focusWidget(), findControl<QLineEdit>(form, u"?QT:DATA1"));
    });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(inspected);
    QCOMPARE(window->session().modified(), refusal.isEmpty());

    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?SAVEOTH"), Qt::LeftButton);
    QCOMPARE(storedValue(id, rowOneOneId, 2), stored);
    QCOMPARE(storedValue(id, rowOneOneId, 1), u"12"_s);
    QCOMPARE(storedValue(id, rowOneOneId, 3), u"5"_s);
    m_prompter.fallback = 2;
    window->close();
}

void TestEntryTyping::columnWithoutDescriptionKeepsItsPlaces()
{
    // Form 30, table 3000 of institution 101: the catalogue describes no column 10 (value 9),
    // which holds 13.6. The list shows it whole under its number, and what is typed over it is
    // stored as typed.
    const ReportIdentity id{demoYear, tools::DemoOutputs::printForm, 101,
                            1,        data::PeriodKind::Year,        0};
    QCOMPARE(storedValue(id, 201, 9), u"13.6"_s);
    std::unique_ptr<EntryWindow> window = openWindow(id, u"30"_s);
    QVERIFY(window);
    auto *next = findControl<QPushButton>(window.get(), u"?DNTABL");
    for (int i = 0; i < 10 && window->session().currentTable().code != 3000; ++i)
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window->session().currentTable().code, 3000);
    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");
    const int row = 0; // row 1, id 201
    QCOMPARE(window->binding()->cellText(row, listColumn(9)), u"13.6"_s);
    QCOMPARE(window->binding()->cellText(row, listColumn(8)), u"12.1"_s); // "@n_5.1"
    QCOMPARE(window->binding()->format().column(listColumn(9)).heading, u"10"_s);
    QCOMPARE(window->binding()->format().column(listColumn(10)).heading, u"11Знач. 10"_s);

    doubleClickCell(list, row, listColumn(9));
    QTRY_VERIFY(editorOf(list));
    QCOMPARE(editorOf(list)->selectedText(), u"13.6"_s);
    QTest::keyClicks(editorOf(list), u"13.75"_s);
    QTest::keyClick(editorOf(list), Qt::Key_Return);
    QTRY_VERIFY(list->currentIndex().row() != row);
    QCOMPARE(m_prompter.beeps, 0);
    QCOMPARE(window->binding()->cellText(row, listColumn(9)), u"13.75"_s);
    if (editorOf(list))
        QTest::keyClick(editorOf(list), Qt::Key_Escape);
    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?SAVEOTH"), Qt::LeftButton);
    QCOMPARE(storedValue(id, 201, 9), u"13.75"_s);
    m_prompter.fallback = 2;
    window->close();
}

void TestEntryTyping::dailyFormAfterMonthlyTakesTheYearTyped()
{
    // From form 7 (monthly) to form 52 (daily) with "Форма": the date window takes the date
    // typed with a four-digit year, refuses one of another year, and the report of that day is
    // the one typed into and stored.
    struct DateWindowChoices : test::ScriptedChoices
    {
        runtime::Prompter *prompter = nullptr;
        shell::ui::PeriodChoice choosePeriod(data::PeriodKind kind, int year,
                                             QWidget *parent) override
        {
            shell::ui::PeriodChoice choice;
            shell::ui::PeriodWindow::periodText(kind, year, choice.number, choice.kindWord,
                                                *prompter, parent);
            return choice;
        }
    };
    auto choices = std::make_shared<DateWindowChoices>();
    choices->prompter = &m_prompter;
    choices->form = {tools::DemoSummaries::dailyForm, u"Ежедневная сводка о госпитализации"_s,
                     u"52-д"_s, data::PeriodKind::Date};
    std::unique_ptr<EntryWindow> window = openWindow(choices);
    QVERIFY(window);

    QStringList shownEmpty;
    whenModal(
        [&](QWidget *dateWindow) {
            auto *field = findControl<QLineEdit>(dateWindow, u"?MES");
            shownEmpty << field->text() << field->placeholderText();
            QTRY_COMPARE(QApplication::focusWidget(), field);
            type(u"15.03.2020"_s);
            press(Qt::Key_Return);
            QVERIFY(dateWindow->isVisible());
            QCOMPARE(field->selectedText(), u"15.03.2020"_s);
            type(u"15.03.2025"_s);
            QCOMPARE(field->text(), u"15.03.2025"_s);
            press(Qt::Key_Return);
        },
        false);
    m_prompter.answers = {2}; // "Сохранить отчет ?": no
    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?NEWFORM"), Qt::LeftButton);
    QCOMPARE(shownEmpty, (QStringList{QString(), u"дд.мм.гггг"_s}));
    QVERIFY(m_prompter.texts().contains(
        shell::ui::PeriodWindow::otherYearText(QDate(2020, 3, 15), demoYear)));
    const qint32 march15 = qint32(QDate(2025, 3, 15).toJulianDay());
    QCOMPARE(window->report().id.form, qint64(tools::DemoSummaries::dailyForm));
    QCOMPARE(window->report().id.period, march15);
    QCOMPARE(findControl<QLineEdit>(window.get(), u"?MES:2")->text(), u"15.03.25"_s);

    auto *list = findControl<QTableView>(window.get(), u"?BROWSE:1");
    doubleClickCell(list, 0, listColumn(1));
    QTRY_VERIFY(editorOf(list));
    QTest::keyClicks(editorOf(list), u"17"_s);
    QTest::keyClick(editorOf(list), Qt::Key_Return);
    QTRY_COMPARE(list->currentIndex().row(), 1);
    if (editorOf(list))
        QTest::keyClick(editorOf(list), Qt::Key_Escape);
    QTest::mouseClick(findControl<QPushButton>(window.get(), u"?SAVEOTH"), Qt::LeftButton);

    ReportIdentity daily = window->report().id;
    QCOMPARE(storedValue(daily, 1, 1), u"17"_s);
    // Nothing was stored for the same day of 2020.
    daily.period = qint32(QDate(2020, 3, 15).toJulianDay());
    QCOMPARE(storedValue(daily, 1, 1), u"none"_s);
    m_prompter.fallback = 2;
    window->close();
}

QTEST_MAIN(TestEntryTyping)
#include "test_entry_typing.moc"
