// The words the program says about files: every error code in Russian, names with control
// characters shown with visible marks, and who may write a file as the system decides it.

#include "runtime/core/Error.h"
#include "runtime/fs/FileTrust.h"

#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace zemor::runtime;
using namespace zemor::runtime::fs;
using namespace Qt::StringLiterals;

class TestFileTrust : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No English word stands inside a Russian message: every code the program has words for
    // says them in Russian.
    void everyErrorCodeHasRussianWords()
    {
        const QRegularExpression latin(u"[A-Za-z]"_s);
        const QRegularExpression cyrillic(u"[А-Яа-яЁё]"_s);
        int named = 0;
        for (int number = 0; number < 1000; ++number) {
            const QString text = errorText(ErrorCode(number));
            if (text == u"Ошибка %1"_s.arg(number))
                continue; // no such code
            ++named;
            QVERIFY2(!text.contains(latin) && text.contains(cyrillic),
                     qPrintable(u"%1: %2"_s.arg(number).arg(text)));
        }
        QVERIFY(named > 0);
    }

    // A name with line breaks, tabs or the message boxes' "|" shows each of them as a mark of
    // its own, on one line, in the message of a failure and in a refusal alike.
    void controlCharactersShownAsMarks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a tab and a line break") << u"u50\t1\n.dat"_s << u"u50␉1␊.dat"_s;
        QTest::newRow("a carriage return and an escape") << u"a\r\x1b.dat"_s << u"a␍␛.dat"_s;
        QTest::newRow("delete and a C1 control") << u"a\x7f\u0085.dat"_s << u"a␡\uFFFD.dat"_s;
        QTest::newRow("a line separator") << u"a\u2028b"_s << u"a\uFFFDb"_s;
        QTest::newRow("the message box's line break") << u"a|b.dat"_s << u"a¦b.dat"_s;
        QTest::newRow("Cyrillic and blanks stay") << u"отчет 1.dat"_s << u"отчет 1.dat"_s;
    }

    void controlCharactersShownAsMarks()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(shownName(name), shown);
        const QString path = u"/in/"_s + name;
        const QString failure =
            failureMessage(u"Не загружен"_s, Error{ErrorCode::IoError, u"Сбой"_s, path});
        QCOMPARE(failure, u"Не загружен|Сбой|/in/"_s + shown);
        const QString refusal = kindFault(path, S_IFIFO)->message;
        QVERIFY2(refusal.contains(u"/in/"_s + shown), qPrintable(refusal));
    }

    // Who may write a file: the owner by the owner's bits, a member of its group by the
    // group's, anyone else by the others'; the superuser always.
    void whoMayWrite_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("member");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mayWrite");
        QTest::newRow("the owner, owner may write") << true << true << 0644 << true;
        QTest::newRow("the owner, only the group may write") << true << true << 0464 << false;
        QTest::newRow("a member, the group may write") << false << true << 0664 << true;
        QTest::newRow("a member, only others may write") << false << true << 0646 << false;
        QTest::newRow("anyone else, others may write") << false << false << 0606 << true;
        QTest::newRow("anyone else, the group may write") << false << false << 0660 << false;
    }

    void whoMayWrite()
    {
        QFETCH(bool, owner);
        QFETCH(bool, member);
        QFETCH(int, mode);
        QFETCH(bool, mayWrite);
        // Ourselves (not root) against a file of ours or of another user, of our group or of
        // one we are not in.
        const uid_t me = ::geteuid() == 0 ? 65534 : ::geteuid();
        const gid_t myGroup = ::geteuid() == 0 ? 65534 : ::getegid();
        struct stat file
        {
        };
        file.st_uid = owner ? me : me + 1;
        file.st_gid = member ? myGroup : myGroup + 1;
        file.st_mode = S_IFREG | mode_t(mode);
        QCOMPARE(userMayWrite(me, file), mayWrite);
        QVERIFY(userMayWrite(0, file));
    }
};

QTEST_GUILESS_MAIN(TestFileTrust)
#include "test_filetrust.moc"
