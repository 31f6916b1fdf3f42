// The window of the form 62 load from XML files on the demo, driven by its controls with
// scripted answers: started from the menu's procedure (district and institution picked in the
// pick lists), a file read and loaded, the path list, a UTF-16 file refused with nothing
// written, and no window without an institution.

#include "app/ProcedureTable.h"
#include "data/DataContext.h"
#include "exchange/ui/Form62XmlWindow.h"
#include "runtime/ini/IniFile.h"
#include "runtime/office/OfficeServer.h"
#include "runtime/text/Cp1251.h"
#include "runtime/ui/Controls.h"
#include "shell/AppState.h"
#include "support/FileBytes.h"
#include "support/ModalScript.h"
#include "support/ScriptedChoices.h"
#include "tests/analysis/ui/WindowTestSupport.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/exchange/ExchangeWindowSupport.h"

#include "runtime/ui/ListBinding.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zemor;
using namespace zemor::exchange;
using data::OtchetRecord;
using runtime::ui::findControl;
using test::demoYear;
using test::labelText;
using test::modelOf;

namespace {

using Run = test::ExchangeRun<>;

QByteArrayList reportOf(data::DataContext &ctx, qint32 institution)
{
    return test::storedReport(ctx, demoYear, 62, institution, 0);
}

const QByteArray portalFile =
    runtime::text::toCp1251(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                            u"<report><sprav>\r\n"
                            u"  <CODE>62_str_01</CODE>\r\n"
                            u"  <SVAL>ГБУЗ \"Озёрская ЦРБ\"</SVAL>\r\n"
                            u"  <CODE>1.1.62.1000</CODE>\r\n"
                            u"  <NVAL>3</NVAL>\r\n"
                            u"  <CODE>1.2.62.1000</CODE>\r\n"
                            u"  <NVAL>4,5</NVAL>\r\n"
                            u"  <CODE>1.1.62.7777</CODE>\r\n"
                            u"  <NVAL>1</NVAL>\r\n"
                            u"</report>\r\n"_s);

} // namespace

class TestForm62XmlWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTheMenu();
    void pathListAndRefusedFile();
    void noInstitutionNoWindow();
    void cellsShowTheWholeValue();
    void refusedFileNamedAtBothButtons_data();
    void refusedFileNamedAtBothButtons();
    void secondLoadKeepsTheMovedFile();
    void districtTwiceAndNotesAreSaid();
};

void TestForm62XmlWindow::fromTheMenu()
{
    test::WorkDir work(true);
    Run run;
    work.writeFile(u"import/f62.xml"_s, portalFile);
    run.state.exchangePath = u"\\elsewhere\\"_s;
    runtime::ini::IniFile ini(work.filePath(u"zemor.ini"_s));
    test::NoDesktop desktop;
    runtime::office::OfficeServer office(&desktop);
    const auto table = app::procedureTable({run.state, run.prompter, &office});
    QVERIFY(table.contains(u"ImportForm62Xml"_s));

    bool shown = false;
    test::answerModals({test::pickCode(5), test::pickCode(501), test::closingAfter([&](QWidget *w) {
                            QCOMPARE(w->objectName(), u"P2$SCRY"_s);
                            QCOMPARE(w->windowTitle(), u"Загрузка отчетов на дискету"_s);
                            // The path opens on the user's first folder; the file is named in it.
                            auto *path = findControl<QComboBox>(w, u"?PATH1:2");
                            QCOMPARE(path->currentText(), u"\\export\\"_s);
                            path->setEditText(u"\\import\\f62.xml"_s);
                            QCOMPARE(labelText(w, u"?GLOBYEAR"), QString::number(demoYear));
                            QVERIFY(labelText(w, u"?LOCNAZVUCH").startsWith(u"501 "));
                            QVERIFY(modelOf(w, u"?LIST1:2")->rowCount() >= 4);
                            test::clickControl(w, u"?OK");
                            auto *cells = modelOf(w, u"?LIST1");
                            QCOMPARE(cells->rowCount(), 3);
                            QCOMPARE(cells->value(1, 0).toString(), u"1.2.62.1000"_s);
                            QCOMPARE(cells->value(1, 1).toString(), u"4,5"_s);
                            QCOMPARE(labelText(w, u"?NAMEUCH"), u"ГБУЗ Озёрская ЦРБ"_s);
                            test::grabWindow(w, u"form62xml_read"_s);
                            test::clickControl(w, u"?OK:2");
                            QCOMPARE(labelText(w, u"?STR1"), u"1.2.62.1000=t1000,gr2,str1=4,5"_s);
                            test::grabWindow(w, u"form62xml_loaded"_s);
                            shown = true;
                        })});
    table.value(u"ImportForm62Xml"_s)(run.context, nullptr, false);
    QVERIFY(shown);

    QCOMPARE(run.prompter.texts(),
             (QStringList{u"ГБУЗ Озёрская ЦРБ"_s, u"1.1.62.7777=t7777,gr1,str1"_s,
                          u"Файл загружен.  XML файл переименован в -  \\import\\ГБУЗ Озёрская "
                          u"ЦРБ.xml"_s}));
    const QByteArrayList stored = reportOf(run.context, 501);
    QCOMPARE(stored.size(), 1);
    QByteArray bytes = stored[0];
    const OtchetRecord r(bytes);
    QCOMPARE(r.codReg(), 5);
    QCOMPARE(r.data(1).toString(), u"3"_s);
    QCOMPARE(r.data(2).toString(), u"4.5"_s);
    QVERIFY(!QFile::exists(work.filePath(u"import/f62.xml"_s)));
    QVERIFY(QFile::exists(work.filePath(u"import/ГБУЗ Озёрская ЦРБ.xml"_s)));
}

void TestForm62XmlWindow::pathListAndRefusedFile()
{
    test::WorkDir work(true);
    Run run;
    const QByteArrayList before = reportOf(run.context, 101);
    QFile::copy(QStringLiteral(ZEMOR_GOLDEN_DIR "/form62xml/utf-16/input.xml"),
                work.filePath(u"import/u16.xml"_s));
    ui::Form62XmlWindow window(run.context, run.services(), {1, 101, u"Берёзовская ЦРБ"_s});
    window.show();

    // The drop list holds the user's folders; choosing one blanks what the last file showed.
    auto *path = findControl<QComboBox>(&window, u"?PATH1:2");
    QCOMPARE(path->count(), 2);
    QCOMPARE(path->itemText(1), u"\\import\\"_s);
    path->setCurrentIndex(1);
    Q_EMIT path->activated(1);
    QCOMPARE(path->currentText(), u"\\import\\"_s);
    QCOMPARE(run.state.exchangePath, u"\\import\\"_s);

    path->setEditText(u"\\import\\u16.xml"_s);
    test::clickControl(&window, u"?OK");
    QCOMPARE(modelOf(&window, u"?LIST1")->rowCount(), 0);
    test::clickControl(&window, u"?OK:2");
    const QString refused = u"u16.xml: файл не загружен: в файле нулевые байты (не текст, а, "
                            u"например, UTF-16 или двоичные данные)"_s;
    QCOMPARE(run.prompter.texts(), (QStringList{refused, u"Отчет не сформирован: "_s + refused}));
    QCOMPARE(reportOf(run.context, 101), before);
    QVERIFY(QFile::exists(work.filePath(u"import/u16.xml"_s)));
    test::grabWindow(&window, u"form62xml_refused"_s);
}

void TestForm62XmlWindow::noInstitutionNoWindow()
{
    test::WorkDir work(true);
    Run run;
    test::ScriptedChoices choices;
    choices.district = {5, u"Озёрский"_s};
    bool opened = false;
    const auto watch = test::answerModals({[&](QWidget *w) {
        opened = true;
        qobject_cast<QDialog *>(w)->reject();
    }});
    ui::importForm62Xml(run.context, run.services(choices));
    test::disarm(watch);
    QVERIFY(!opened);
    QCOMPARE(choices.asked, (QStringList{u"district 2"_s, u"institution 5"_s}));
    QVERIFY(run.prompter.messages.isEmpty());
}

// The cells read are listed as the file holds them: a value too long for a column of the
// report is refused by the load, and the list shows it whole, not cut to 30 characters.
void TestForm62XmlWindow::cellsShowTheWholeValue()
{
    test::WorkDir work(true);
    Run run;
    QFile::copy(QStringLiteral(ZEMOR_GOLDEN_DIR "/form62xml/numbers-too-long/input.xml"),
                work.filePath(u"import/long.xml"_s));
    ui::Form62XmlWindow window(run.context, run.services(), {1, 101, u"Берёзовская ЦРБ"_s});
    window.show();
    findControl<QComboBox>(&window, u"?PATH1:2")->setEditText(u"\\import\\long.xml"_s);
    test::clickControl(&window, u"?OK");
    auto *view = findControl<QTableView>(&window, u"?LIST1");
    auto *binding = view->findChild<runtime::ui::ListBinding *>();
    if (!binding)
        binding = window.findChild<runtime::ui::ListBinding *>();
    QVERIFY(binding);
    const QStringList shown{binding->cellText(0, 1), binding->cellText(1, 1),
                            binding->cellText(3, 1)};
    QCOMPARE(shown,
             (QStringList{u"111111111111111111"_s, QString(40, u'9'), u"99999999999999,999"_s}));
    test::grabWindow(&window, u"form62xml_long_values"_s);
}

// A file that gives nothing to load is named with its reason as soon as "Сформировать" finds it
// out, and again at "Загрузить"; nothing is written and the file stays.
void TestForm62XmlWindow::refusedFileNamedAtBothButtons_data()
{
    QTest::addColumn<QString>("golden"); // a case of tests/golden/form62xml
    QTest::addColumn<QString>("reason"); // after "<file name>: "
    QTest::newRow("written on one line")
        << u"one-line-windows-1251"_s
        << u"в строке 2 несколько тегов <CODE>, а ячейки читаются по одной в строке (код, затем "
           u"значение в той же или следующей строке); файл, записанный одной строкой, надо "
           u"сохранить с переносом строк"_s;
    QTest::newRow("UTF-16") << u"utf-16"_s
                            << u"файл не загружен: в файле нулевые байты (не текст, а, например, "
                               u"UTF-16 или двоичные данные)"_s;
    QTest::newRow("unknown encoding") << QString() // written below
                                      << u"файл не загружен: в файле объявлена кодировка "
                                         u"\"koi8-r\", а читаются только windows-1251 и utf-8"_s;
}

void TestForm62XmlWindow::refusedFileNamedAtBothButtons()
{
    QFETCH(QString, golden);
    QFETCH(QString, reason);
    test::WorkDir work(true);
    Run run;
    const QString name = u"refused.xml"_s;
    const QString target = work.filePath(u"import/"_s + name);
    if (golden.isEmpty()) {
        work.writeFile(u"import/"_s + name,
                       QByteArray("<?xml version=\"1.0\" encoding=\"koi8-r\"?>\n<report>\n"
                                  "  <CODE>1.1.62.1000</CODE>\n  <NVAL>3</NVAL>\n</report>\n"));
    } else {
        const QDir folder(QStringLiteral(ZEMOR_GOLDEN_DIR "/form62xml/") + golden);
        const QStringList inputs = folder.entryList({u"input*"_s}, QDir::Files);
        QCOMPARE(inputs.size(), 1);
        QVERIFY(QFile::copy(folder.filePath(inputs.first()), target));
    }
    const QByteArrayList before = reportOf(run.context, 101);
    ui::Form62XmlWindow window(run.context, run.services(), {1, 101, u"Берёзовская ЦРБ"_s});
    window.show();
    findControl<QComboBox>(&window, u"?PATH1:2")->setEditText(u"\\import\\"_s + name);

    const QString refused = name + u": "_s + reason;
    test::clickControl(&window, u"?OK");
    QCOMPARE(run.prompter.texts().filter(u"refused.xml"_s), QStringList{refused});
    test::grabWindow(&window,
                     u"form62xml_refused_"_s + QString::fromLatin1(QTest::currentDataTag()));
    run.prompter.messages.clear();
    test::clickControl(&window, u"?OK:2");
    QCOMPARE(run.prompter.texts(), QStringList{u"Отчет не сформирован: "_s + refused});
    QCOMPARE(reportOf(run.context, 101), before);
    QVERIFY(QFile::exists(target));
}

// A load that moved its file leaves the window without cells: a second "Загрузить", with "ДА"
// to any question, stores nothing and the moved file stays with its bytes.
void TestForm62XmlWindow::secondLoadKeepsTheMovedFile()
{
    test::WorkDir work(true);
    Run run;
    work.writeFile(u"import/f62.xml"_s, portalFile);
    ui::Form62XmlWindow window(run.context, run.services(), {5, 501, u"Озёрская ЦРБ"_s});
    window.show();
    findControl<QComboBox>(&window, u"?PATH1:2")->setEditText(u"\\import\\f62.xml"_s);
    test::clickControl(&window, u"?OK");
    test::clickControl(&window, u"?OK:2");
    const QString moved = work.filePath(u"import/ГБУЗ Озёрская ЦРБ.xml"_s);
    QCOMPARE(test::readBytes(moved), portalFile);
    QCOMPARE(modelOf(&window, u"?LIST1")->rowCount(), 0);
    const QByteArrayList stored = reportOf(run.context, 501);
    QCOMPARE(stored.size(), 1);

    run.prompter.messages.clear();
    run.prompter.answers = {1, 1, 1};
    test::clickControl(&window, u"?OK:2");
    QCOMPARE(run.prompter.texts(), QStringList{u"Отчет не сформирован"_s});
    QCOMPARE(test::readBytes(moved), portalFile);
    QCOMPARE(reportOf(run.context, 501), stored);
    test::grabWindow(&window, u"form62xml_second_load"_s);
}

// "НЕТ" to the question of a district counted twice is said as the other loads say it; what a
// load that went well adds about the file's name is a note, not an error.
void TestForm62XmlWindow::districtTwiceAndNotesAreSaid()
{
    test::WorkDir work(true);
    Run run;
    QVERIFY(test::storeDistrictSummary62(run.context, demoYear, 5));
    work.writeFile(u"import/f62.xml"_s, portalFile);
    QVERIFY(QFile::copy(
        QStringLiteral(ZEMOR_GOLDEN_DIR "/form62xml/utf-8-declared-windows-1251/input.xml"),
        work.filePath(u"import/mixed.xml"_s)));
    ui::Form62XmlWindow window(run.context, run.services(), {5, 501, u"Озёрская ЦРБ"_s});
    window.show();
    auto *path = findControl<QComboBox>(&window, u"?PATH1:2");

    path->setEditText(u"\\import\\f62.xml"_s);
    test::clickControl(&window, u"?OK");
    run.prompter.messages.clear();
    run.prompter.answers = {2};
    test::clickControl(&window, u"?OK:2");
    QVERIFY(run.prompter.messages.first().text.contains(u"свод района 5"));
    QCOMPARE(run.prompter.lastText(), u"f62.xml: район дважды, не загружен"_s);
    QVERIFY(reportOf(run.context, 501).isEmpty());
    QVERIFY(QFile::exists(work.filePath(u"import/f62.xml"_s)));

    // A file whose institution text is not of its encoding loads and keeps its own name.
    ui::Form62XmlWindow other(run.context, run.services(), {1, 101, u"Берёзовская ЦРБ"_s});
    other.show();
    findControl<QComboBox>(&other, u"?PATH1:2")->setEditText(u"\\import\\mixed.xml"_s);
    test::clickControl(&other, u"?OK");
    run.prompter.messages.clear();
    run.prompter.answers = {1};
    test::clickControl(&other, u"?OK:2");
    QCOMPARE(run.prompter.messages.size(), 3);
    QCOMPARE(run.prompter.messages[1].text,
             u"mixed.xml: текст учреждения в файле не в кодировке windows-1251, файл перенесен "
             u"под своим именем"_s);
    QCOMPARE(run.prompter.messages[1].icon, runtime::MessageIcon::Information);
    QCOMPARE(run.prompter.messages[2].text,
             u"Файл загружен.  XML файл переименован в -  \\import\\mixed.xml"_s);
}

QTEST_MAIN(TestForm62XmlWindow)
#include "test_form62xmlwindow.moc"
