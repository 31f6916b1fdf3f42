#pragma once

// Loading form 62 from the CSV files of the federal reporting portal (`ImportForm62Csv` without
// its window) into the data file of form 62 of one reporting year, all rows with period 0.
//
// Two kinds of file: one institution and one table per file, named by the institution code in
// three characters, "_", the table code in four characters and ".csv" (the header lines end at
// the line that begins "1;2;3;4;5;6;7;", the n-th line after it is row n of the table; the wide
// table 8000 is split over the program's tables 8000 to 8006, and a line "(8030)" after its rows
// carries table 8030), and a summary file of many institutions (each line: table, institution,
// row number, then the values).
//
// Fields are split at ";" outside double quotes, and a quoted field loses its quotes; a quoted
// field may hold line breaks (a name that wraps in its cell), and the lines it spans are one
// line of the file. A quote still open at the end of the file refuses the file, and so does a
// quoted field whose closing quote is followed by anything but ";" or the line's end (a closing
// quote left out, `"a"b`, `""x`): both name the line the field begins on, and nothing of the file
// is stored. The table code of line 2 and the column numbers are read after unquoting, as a
// spreadsheet that quotes every text cell writes them; a file refused for either says which. A
// line ends at LF (CR LF) or, in a file that ends its lines so, at CR; a file that begins with the
// UTF-8 mark, or whose bytes are UTF-8 with letters, is UTF-8 (its texts in messages read so), else
// Windows-1251. A line longer than maxLineLength
// refuses the file, naming the line, before more of it is read; of a line only the fields its
// table can use are split. A decimal comma is the decimal point in every table; a value that is
// not a number is not stored and is listed with the file, table, row and column. A file with NUL
// bytes, or in UTF-16, is not text of this kind and is refused whole.
//
// Each file is read and checked whole first, then its records are added in one transaction
// through entry::ReportStore: rows already stored stay and are counted as the file's errors
// (`QP:ERR`), and a report of which nothing was written because all its rows are stored is named;
// a report open in report entry is left alone and named. A report of a district's summary code
// where the district's institution reports of the form are stored (or queued by the same file),
// or of an institution where its district's summary is, is asked about before anything of the
// file is written (SummaryOverlap), unless every row of it is stored already; "НЕТ" leaves that
// report unwritten, and the file is not counted as loaded. A load stops between files when its
// progress asks; what was committed stays and is said.

#include "entry/FormCatalogue.h"
#include "runtime/core/Error.h"
#include "runtime/decimal/Decimal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zemor::data {
class DataContext;
}
namespace zemor::runtime {
class Progress;
class Prompter;
} // namespace zemor::runtime

namespace zemor::exchange {

// A line of the file list (`QP`).
struct CsvFile
{
    QString name;           // QP:NAMEFILE
    qint32 institution = 0; // QP:CODUCH, from the name
    qint32 table = 0;       // QP:CODTABL, from the name
    qint32 errors = 0;      // QP:ERR: rows that could not be added
    QString path;           // the file on disk, as the folder listed it (the name may be longer)
};

// The lines of a file's table, or why the file is not loaded.
struct CsvLines
{
    QList<QByteArray> lines;
    QString refusal; // empty when the lines are sound
    // The file is UTF-8: it began with the UTF-8 mark, or its bytes are UTF-8 and hold more
    // than ASCII; else it is Windows-1251.
    bool utf8 = false;
};

// What a load did.
struct CsvLoad
{
    QStringList messages; // in the order met, each naming its file
    QStringList loaded;   // files whose rows were committed, none left in use
    int rowsAdded = 0;
    int rowsPresent = 0;
    bool cancelled = false;
};

class Form62CsvImport
{
public:
    static constexpr qint64 form = 62;

    Form62CsvImport(data::DataContext &context, runtime::Prompter &prompter, int year)
        : m_context(context), m_prompter(prompter), m_year(year)
    {
    }

    // The longest line read: a spreadsheet's widest row (16384 cells), every cell an empty
    // quoted field, fits; the 106 fields of table 8000 with a long name take a few thousand.
    static constexpr qsizetype maxLineLength = 65536;

    // The fields of a line: split at ";" outside double quotes, quotes around a field removed
    // and doubled quotes inside one made single. A line without quotes splits at every ";".
    // With `limit` only the first `limit` fields are made; the rest of the line is not read.
    static QList<QByteArray> splitFields(QByteArrayView line, qsizetype limit = -1);
    // The lines of a table from the lines of its file: the lines a quoted field spans joined
    // into one, with the line break kept inside the field. A file with NUL bytes, with a
    // quote still open at its end, with a closing quote followed by anything but ";" or the
    // line's end, or with a line longer than maxLineLength, is refused.
    static CsvLines tableLines(const QList<QByteArray> &physical);
    // The table lines of a file's content: a UTF-8 mark at its start is read (and dropped), a
    // line ends at LF (a CR before it dropped), or at CR in a file that ends its lines so (more
    // CRs alone than LFs in its first bytes); then tableLines(). A file in UTF-16 and a line longer
    // than maxLineLength are refused, the line named.
    static CsvLines contentLines(QByteArrayView content);
    // The same for the file at `path`, read in pieces: a line too long is refused as soon as it
    // is met, and is never held whole. A file that cannot be read is refused with the reason.
    static CsvLines fileLines(const QString &path);
    // `SplitTable8000Column`: the program's table and column of field `field` of a line of
    // table 8000 (fields 3 to 106), or nothing.
    static std::optional<std::pair<int, int>> splitTable8000Column(int field);
    // The number of leading text fields of a table's lines; nothing for a group outside 1 to 9.
    static std::optional<int> leadingFields(qint64 table);
    // A field's value: blanks around dropped, the first comma read as the decimal point, at
    // most three characters after the point kept (the rest cut, never rounded: "1,2345" is
    // 1.234). Blank is 0; nothing when it is not a number.
    static std::optional<runtime::Decimal> value(QByteArrayView field);

    // `ScanCsvFiles`: the "*.csv" files of the folder, by name from the last to the first.
    [[nodiscard]] runtime::Result<QList<CsvFile>> scan(const QString &folder) const;
    // `LoadForm62Tables` with the rows of each table.
    [[nodiscard]] runtime::Result<entry::FormCatalogue> catalogue();

    // `LoadMarkedCsvFiles`: every listed file of `folder`, in list order; each file's `errors`
    // is set. Stops between files when `progress` asks.
    CsvLoad loadFiles(const QString &folder, QList<CsvFile> &files,
                      runtime::Progress *progress = nullptr);
    // `LoadSummaryCsvFile`: one summary file of many institutions.
    CsvLoad loadSummary(const QString &folder, CsvFile &file);

    // The texts the load shows.
    static QString doneText() { return QStringLiteral("Alles"); }
    static QString blankPathText() { return QStringLiteral("Путь и имя файла"); }
    static QString unknownInstitutionText(const QString &code)
    {
        return QStringLiteral("MO c кодом ") + code + QStringLiteral(" нет в boln");
    }

private:
    void loadFile(const QString &path, CsvFile &file, const entry::FormCatalogue &catalogue,
                  int district, CsvLoad &load);
    bool readLines(const QString &path, const QString &name, CsvLines &lines, CsvLoad &load) const;
    // Adds the records of one file in one transaction; false when the file is not loaded whole
    // (nothing written, or a report left because it is open in report entry).
    bool store(const QString &name, const QList<QByteArray> &records, CsvFile &file, CsvLoad &load);

    // Whether every record of `records` (of one institution, period 0) has its row stored.
    [[nodiscard]] runtime::Result<bool> allStored(qint32 institution,
                                                  const QList<QByteArray> &records);

    data::DataContext &m_context;
    runtime::Prompter &m_prompter;
    int m_year;
};

} // namespace zemor::exchange
