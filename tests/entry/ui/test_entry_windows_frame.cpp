// Report entry started from the program's frame with the shell's own pick windows: the menu
// item and the toolbar button are there, the toolbar opens a modeless entry window of its own,
// and closing the frame runs that window's closing sequence before the program ends.

#include "app/ProcedureTable.h"
#include "data/DataContext.h"
#include "entry/ReportMarker.h"
#include "entry/ReportReader.h"
#include "entry/ui/EntryWindow.h"
#include "runtime/fs/Paths.h"
#include "runtime/ini/IniFile.h"
#include "runtime/office/OfficeServer.h"
#include "runtime/ui/Controls.h"
#include "runtime/ui/ListBinding.h"
#include "runtime/ui/QueueModel.h"
#include "shell/AppState.h"
#include "shell/ui/InstitutionPickWindow.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/PickListWindow.h"
#include "support/DemoWorkDir.h"
#include "support/ModalScript.h"
#include "support/ScriptedPrompter.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoReports.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zemor;
using namespace Qt::StringLiterals;
using runtime::ui::findControl;

namespace {

constexpr int demoYear = 2025;

using test::answerModals;
const auto pick = test::pickCode;

const tools::DemoInstitution &quietInstitution()
{
    for (const tools::DemoInstitution &inst : tools::demoReference().institutions) {
        if (inst.worksIn(demoYear) && !tools::demoReportsFrom(inst.code, demoYear) &&
            inst.district < 100)
            return inst;
    }
    qFatal("the demo has no quiet institution");
}

} // namespace

class TestEntryWindowsFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closingTheFrameClosesEntryWindows();
    void keyboardBackOnTheFrame_data();
    void keyboardBackOnTheFrame();
};

void TestEntryWindowsFrame::closingTheFrameClosesEntryWindows()
{
    test::WorkDir work(true);
    const QString root = work.path();

    runtime::ini::IniFile ini(QDir(root).filePath(u"zemor.INI"_s));
    test::ScriptedPrompter prompter;
    data::DataContext data(&prompter);
    shell::AppState state;
    runtime::office::OfficeServer office;
    auto *frame = new shell::ui::MainFrame(state, data, prompter, ini,
                                           app::procedureTable({state, prompter, &office}));
    QPointer<QWidget> frameAlive = frame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->initialize(demoYear);
    frame->show();
    state.globYear = demoYear;
    state.globTipUser = 0;

    QAction *menu = frame->menuAction(u"Ввод отчетов"_s);
    QVERIFY(menu && menu->isEnabled());
    auto *toolbar = findControl<QPushButton>(frame, u"?BUTTON3");
    QVERIFY(toolbar && toolbar->isEnabled());

    // The toolbar: form, district and institution from the shell's pick windows.
    const tools::DemoInstitution &inst = quietInstitution();
    answerModals({pick(12), pick(inst.district), pick(inst.code)});
    QTest::mouseClick(toolbar, Qt::LeftButton);
    QTRY_COMPARE(frame->procedureWindows().size(), 1);
    auto *entry = qobject_cast<entry::ui::EntryWindow *>(frame->procedureWindows().first());
    QVERIFY(entry);
    QVERIFY(!entry->isModal());
    const entry::ReportIdentity id = entry->report().id;
    QCOMPARE(id.institution, inst.code);
    QCOMPARE(id.form, 12);
    entry->session().storeValue(1, 2, runtime::Decimal::fromUnits(4, 0));
    QVERIFY(prompter.messages.isEmpty());

    // Closing the frame asks to save the modified report, saves it and releases the marker.
    prompter.answers = {1};
    frame->close();
    QTRY_VERIFY(!frameAlive);
    QCOMPARE(prompter.texts().first(), u"СОХРАНИТЬ  ОТЧЕТ ?"_s);
    data::DataContext check;
    const auto rows =
        entry::ReportReader(check).report(id.year, id.form, id.period, id.institution);
    QVERIFY(rows && rows->size() == 1);
    QCOMPARE(rows->first().value(2), runtime::Decimal::fromUnits(4, 0));
    entry::ReportMarker marker(check, id.year, id.institution, id.form);
    QCOMPARE(marker.exists().value_or(true), false);
}

void TestEntryWindowsFrame::keyboardBackOnTheFrame_data()
{
    QTest::addColumn<bool>("toolbar"); // a window of its own, else modal from the menu
    QTest::addColumn<int>("save");     // the answer to "СОХРАНИТЬ  ОТЧЕТ ?"
    QTest::newRow("toolbar, no") << true << 2;
    QTest::newRow("toolbar, yes") << true << 1;
    QTest::newRow("menu, no") << false << 2;
}

// Once report entry has closed, the frame has the keyboard again: its menu opens by its letter
// with no click first.
void TestEntryWindowsFrame::keyboardBackOnTheFrame()
{
    QFETCH(bool, toolbar);
    QFETCH(int, save);
    test::WorkDir work(true);
    runtime::ini::IniFile ini(QDir(work.path()).filePath(u"zemor.INI"_s));
    test::ScriptedPrompter prompter;
    data::DataContext data(&prompter);
    shell::AppState state;
    runtime::office::OfficeServer office;
    shell::ui::MainFrame frame(state, data, prompter, ini,
                               app::procedureTable({state, prompter, &office}));
    frame.initialize(demoYear);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    state.globYear = demoYear;
    state.globTipUser = 0;
    prompter.answers = {save};

    const tools::DemoInstitution &inst = quietInstitution();
    // A value typed, then the window closed with Esc.
    const auto typeAndLeave = [](QWidget *w) {
        auto *entry = qobject_cast<entry::ui::EntryWindow *>(w);
        QVERIFY(entry);
        QVERIFY(QTest::qWaitForWindowActive(entry));
        entry->session().storeValue(1, 2, runtime::Decimal::fromUnits(4, 0));
        QTest::keyClick(entry, Qt::Key_Escape);
    };
    if (toolbar) {
        answerModals({pick(12), pick(inst.district), pick(inst.code)});
        QTest::mouseClick(findControl<QPushButton>(&frame, u"?BUTTON3"), Qt::LeftButton);
        QTRY_COMPARE(frame.procedureWindows().size(), 1);
        QPointer<QWidget> window = frame.procedureWindows().first();
        window->activateWindow();
        typeAndLeave(window);
        QTRY_VERIFY(!window);
    } else {
        answerModals({pick(12), pick(inst.district), pick(inst.code), typeAndLeave});
        frame.menuAction(u"Ввод отчетов"_s)->trigger();
    }
    QCOMPARE(prompter.texts().value(0), u"СОХРАНИТЬ  ОТЧЕТ ?"_s);

    QTRY_COMPARE(QApplication::activeWindow(), &frame);
    // Alt+О opens "Обмен данными".
    QTest::sendKeyEvent(QTest::Click, &frame, Qt::Key(0x041E), u"о"_s, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QCOMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget())->title(),
             u"&Обмен данными"_s);
    QApplication::activePopupWidget()->close();
}

QTEST_MAIN(TestEntryWindowsFrame)
#include "test_entry_windows_frame.moc"
