#include "exchange/Form62CsvImport.h"

#include "data/DataContext.h"
#include "data/OpenedFile.h"
#include "data/ReferenceNames.h"
#include "data/records/OtchetRecord.h"
#include "entry/ReportBatch.h"
#include "entry/ReportReader.h"
#include "exchange/ImportReports.h"
#include "exchange/SummaryOverlap.h"
#include "runtime/core/Progress.h"
#include "runtime/fs/FileError.h"
#include "runtime/fs/FileOperations.h"
#include "runtime/fs/Paths.h"
#include "runtime/store/TextLineFile.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

#include <unistd.h>

namespace zemor::exchange {

using runtime::Decimal;
using runtime::Result;

namespace {

// The file of a listed entry: the path the listing gave, else its name as one entry of `folder`.
runtime::Result<QString> pathOf(const QString &folder, const CsvFile &file)
{
    return file.path.isEmpty() ? runtime::fs::entryPath(folder, file.name) : file.path;
}

constexpr int valueCount = data::OtchetRecord::valueCount;
// Rows past this position are never read from a table file.
constexpr int lastReadableRow = 230;
// The row of table 8030 that the line after table 8000 carries.
constexpr int table8030 = 8030;
constexpr int row8030 = 673;
// Table 8030's number starts at this character of its line.
constexpr int position8030 = 235;

// The line of column numbers ends the header lines. A spreadsheet writes no ";" after the last
// field, so a table of seven fields ends its numbers with "7"; it may quote them. Only the first
// eight fields are looked at.
bool isColumnNumbers(const QByteArray &line)
{
    const QList<QByteArray> fields = Form62CsvImport::splitFields(line, 8);
    if (fields.size() < 7)
        return false;
    for (int k = 1; k <= 6; ++k) {
        if (fields[k - 1] != QByteArray::number(k))
            return false;
    }
    const QByteArray &seventh = fields[6];
    if (fields.size() > 7)
        return seventh == "7";
    return seventh.startsWith('7') && seventh.mid(1).trimmed().isEmpty();
}

// Where a line leaves the quotes of its fields, read as splitFields() reads them: a quote opens
// a field only as its first character, and two quotes inside one are a quote. A quoted field
// ends with its closing quote: anything but ";" or the line's end after it (`"a"b`, `""x`, or
// the opening quote of the next line's first field when a closing quote was left out) is a
// misplaced quote.
struct QuoteState
{
    bool quoted = false;      // inside a quoted field
    bool fieldQuoted = false; // the current field began with a quote
    bool fieldEmpty = true;
    bool closed = false;    // the last character was a closing quote
    bool misplaced = false; // text followed a closing quote

    void follow(QByteArrayView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (closed && c != ';')
                misplaced = true;
            closed = false;
            if (quoted) {
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                    closed = true;
                    continue;
                }
                fieldEmpty = false;
            } else if (c == ';') {
                fieldQuoted = false;
                fieldEmpty = true;
            } else if (c == '"' && fieldEmpty && !fieldQuoted) {
                quoted = fieldQuoted = true;
            } else {
                fieldEmpty = false;
            }
        }
        closed = false; // the line's end
    }
};

// The first field of a line without its quotes.
QByteArray firstField(const QByteArray &line)
{
    return Form62CsvImport::splitFields(line, 1).value(0);
}

// The number that characters `from` to `to` (from 1) of a line form, or 0.
qint64 numberAt(QByteArrayView line, int from, int to)
{
    if (line.size() < from)
        return 0;
    const QByteArray part = line.sliced(from - 1, std::min<qsizetype>(to, line.size()) - from + 1)
                                .toByteArray()
                                .trimmed();
    bool ok = false;
    const qint64 n = part.toLongLong(&ok);
    return ok ? n : 0;
}

// A field's text for a message, in the file's encoding.
QString text(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : runtime::store::TextLineFile::decode(bytes);
}

// One report record of form 62 being filled.
struct RowRecord
{
    std::array<Decimal, valueCount> values{};

    void clear() { values.fill(Decimal()); }
    // Columns 1 to 35 only; 0 is not stored.
    void set(int column, const Decimal &v)
    {
        if (column >= 1 && column <= valueCount && !v.isZero())
            values[size_t(column - 1)] = v;
    }
    Result<QByteArray> bytes(int district, qint32 institution, qint64 table, int rowId) const
    {
        QByteArray record(data::OtchetRecord::recordSize, '\0');
        data::OtchetRecord r(record);
        r.clear();
        r.setCodReg(std::uint8_t(std::clamp(district, 0, 255)));
        r.setCodUch(institution);
        if (runtime::Status s = r.setCodTab(table); !s)
            return std::unexpected(s.error());
        r.setMes(0);
        r.setUnicodStr(qint16(rowId));
        for (int n = 1; n <= valueCount; ++n) {
            if (!values[size_t(n - 1)].isZero()) {
                if (runtime::Status s = r.setData(n, values[size_t(n - 1)]); !s)
                    return std::unexpected(s.error());
            }
        }
        return record;
    }
};

const entry::FormRow *rowAt(const QList<entry::FormRow> &rows, int number)
{
    for (const entry::FormRow &row : rows) {
        if (row.number == number)
            return &row;
    }
    return nullptr;
}

int columnCount(const entry::FormTable &table)
{
    return std::clamp(table.columns, 0, valueCount);
}

QString tooLongText(qsizetype line)
{
    return QStringLiteral("строка %1 длиннее %2 байт, в файле формы 62 таких строк не бывает; "
                          "файл не загружен")
        .arg(line)
        .arg(Form62CsvImport::maxLineLength);
}

// A file's bytes as they come, cut into its lines. The first bytes tell a UTF-8 mark (dropped)
// or UTF-16 (refused). A line ends at LF, a CR before it dropped; a file whose first bytes hold
// more CRs alone than LFs ends its lines at CR (a CR LF then counts as one end). A line longer
// than the longest the file may have refuses the file before more of it is held.
class LineSplitter
{
public:
    // Takes the next bytes; false once the file is refused.
    bool feed(QByteArrayView bytes)
    {
        if (!m_out.refusal.isEmpty())
            return false;
        m_pending.append(bytes);
        split(false);
        return m_out.refusal.isEmpty();
    }
    // The lines after the last bytes.
    CsvLines finish()
    {
        if (m_out.refusal.isEmpty())
            split(true);
        if (!m_out.refusal.isEmpty())
            m_out.lines.clear();
        return std::move(m_out);
    }

private:
    enum class Ends { Unknown, Lf, Cr };

    void split(bool atEnd)
    {
        if (m_atStart && !readStart(atEnd))
            return;
        if (m_ends == Ends::Unknown) {
            // Told by the first bytes (a line's length at least, or the whole file): CR alone
            // ends the lines when it comes more often than LF. A break inside a quoted field
            // may be the other one; a CR before CR LF is a CR too many at a line's end.
            if (!atEnd && m_pending.size() <= Form62CsvImport::maxLineLength)
                return;
            qsizetype loneCr = 0;
            for (qsizetype i = m_pending.indexOf('\r'); i >= 0;
                 i = m_pending.indexOf('\r', i + 1)) {
                const char next = i + 1 < m_pending.size() ? m_pending[i + 1] : '\0';
                loneCr += next != '\n' && next != '\r';
            }
            m_ends = loneCr > m_pending.count('\n') ? Ends::Cr : Ends::Lf;
        }
        qsizetype from = 0;
        if (m_ends == Ends::Lf) {
            for (qsizetype end; (end = m_pending.indexOf('\n', from)) >= 0; from = end + 1) {
                const qsizetype length =
                    end > from && m_pending[end - 1] == '\r' ? end - from - 1 : end - from;
                if (!take(from, length))
                    return;
            }
        } else if (m_ends == Ends::Cr) {
            for (qsizetype end; (end = m_pending.indexOf('\r', from)) >= 0;) {
                if (end + 1 == m_pending.size() && !atEnd)
                    break; // an LF may follow
                if (!take(from, end - from))
                    return;
                from = end + 1 < m_pending.size() && m_pending[end + 1] == '\n' ? end + 2 : end + 1;
            }
        }
        m_pending.remove(0, from);
        if (m_pending.size() > Form62CsvImport::maxLineLength) {
            m_out.refusal = tooLongText(m_out.lines.size() + 1);
            return;
        }
        if (atEnd && !m_pending.isEmpty()) {
            m_out.lines.append(m_pending);
            m_pending.clear();
        }
    }

    bool take(qsizetype from, qsizetype length)
    {
        if (length > Form62CsvImport::maxLineLength) {
            m_out.refusal = tooLongText(m_out.lines.size() + 1);
            return false;
        }
        m_out.lines.append(m_pending.mid(from, length));
        return true;
    }

    // The mark at the file's start; false while too few bytes have come to tell it.
    bool readStart(bool atEnd)
    {
        static const QByteArray utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
        if (m_pending.size() < utf8Mark.size() && !atEnd)
            return false;
        m_atStart = false;
        if (m_pending.startsWith(utf8Mark)) {
            m_out.utf8 = true;
            m_pending.remove(0, utf8Mark.size());
        } else if (m_pending.startsWith("\xFF\xFE") || m_pending.startsWith("\xFE\xFF")) {
            m_out.refusal = QStringLiteral("файл в кодировке UTF-16; сохраните его как CSV в "
                                           "кодировке Windows-1251 или UTF-8; файл не загружен");
            return false;
        }
        return true;
    }

    QByteArray m_pending; // bytes not yet cut into lines
    bool m_atStart = true;
    Ends m_ends = Ends::Unknown;
    CsvLines m_out;
};

} // namespace

QList<QByteArray> Form62CsvImport::splitFields(QByteArrayView line, qsizetype limit)
{
    QList<QByteArray> fields;
    if (limit == 0)
        return fields;
    QByteArray field;
    bool quoted = false;      // inside double quotes
    bool fieldQuoted = false; // the field began with a quote
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == ';') {
            fields.append(field);
            if (fields.size() == limit)
                return fields;
            field.clear();
            fieldQuoted = false;
        } else if (c == '"' && field.isEmpty() && !fieldQuoted) {
            quoted = true;
            fieldQuoted = true;
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

std::optional<std::pair<int, int>> Form62CsvImport::splitTable8000Column(int field)
{
    struct Part
    {
        int first, last, table;
    };
    static constexpr std::array<Part, 7> parts{{{3, 15, 8000},
                                                {16, 28, 8001},
                                                {29, 41, 8002},
                                                {42, 67, 8003},
                                                {68, 80, 8004},
                                                {81, 93, 8005},
                                                {94, 106, 8006}}};
    for (const Part &p : parts) {
        if (field >= p.first && field <= p.last)
            return std::pair{p.table, field - p.first + 1};
    }
    return std::nullopt;
}

std::optional<int> Form62CsvImport::leadingFields(qint64 table)
{
    static constexpr std::array<int, 9> fields{2, 3, 2, 0, 2, 2, 3, 2, 2};
    const qint64 group = table / 1000;
    if (table < 0 || group < 1 || group > 9)
        return std::nullopt;
    return fields[size_t(group - 1)];
}

std::optional<Decimal> Form62CsvImport::value(QByteArrayView field)
{
    const QByteArray trimmed = field.toByteArray().trimmed();
    if (trimmed.isEmpty())
        return Decimal();
    for (char c : trimmed) {
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != ',' && c != '.')
            return std::nullopt;
    }
    // The first comma is the decimal point, and at most three characters after the point are
    // kept: "1,2345" is 1.234.
    QByteArray number = trimmed;
    if (const qsizetype comma = number.indexOf(','); comma >= 0)
        number[comma] = '.';
    if (const qsizetype point = number.indexOf('.'); point >= 0)
        number.truncate(point + 4);
    const auto read = Decimal::fromString(QString::fromLatin1(number));
    if (!read)
        return std::nullopt;
    const auto fitted = read->fitted(17, 3);
    if (!fitted)
        return std::nullopt;
    return *fitted;
}

Result<QList<CsvFile>> Form62CsvImport::scan(const QString &folder) const
{
    const auto entries = runtime::fs::list(folder, QStringLiteral("*.csv"));
    if (!entries)
        return std::unexpected(entries.error());
    // The list is made from the last file by name to the first.
    QList<CsvFile> files;
    for (auto it = entries->crbegin(); it != entries->crend(); ++it) {
        const runtime::fs::DirEntry &e = *it;
        if (e.isDir)
            continue;
        CsvFile f;
        f.name = e.name.left(20);
        f.path = e.path;
        bool ok = false;
        const int inst = e.name.left(3).toInt(&ok);
        f.institution = ok ? inst : 0;
        const int table = e.name.mid(4, 4).toInt(&ok);
        f.table = ok && e.name.size() >= 8 ? table : 0;
        files.append(f);
    }
    return files;
}

Result<entry::FormCatalogue> Form62CsvImport::catalogue()
{
    return entry::FormCatalogue::read(m_context, m_year, form);
}

bool Form62CsvImport::readLines(const QString &path, const QString &name, CsvLines &lines,
                                CsvLoad &load) const
{
    lines = fileLines(path);
    if (!lines.refusal.isEmpty()) {
        load.messages.append(name + QStringLiteral(": ") + lines.refusal);
        return false;
    }
    return true;
}

namespace {

// The table lines of a file's lines. A file without the mark is UTF-8 too when its bytes are
// UTF-8 and hold more than ASCII (a Windows-1251 text with letters hardly ever is).
CsvLines joined(const CsvLines &physical)
{
    CsvLines table = Form62CsvImport::tableLines(physical.lines);
    bool beyondAscii = false;
    bool utf8 = true;
    for (const QByteArray &line : physical.lines) {
        if (std::any_of(line.begin(), line.end(), [](char c) { return uchar(c) >= 0x80; })) {
            beyondAscii = true;
            utf8 = utf8 && QByteArrayView(line).isValidUtf8();
        }
    }
    table.utf8 = physical.utf8 || (beyondAscii && utf8);
    return table;
}

} // namespace

CsvLines Form62CsvImport::contentLines(QByteArrayView content)
{
    LineSplitter splitter;
    splitter.feed(content);
    CsvLines physical = splitter.finish();
    if (!physical.refusal.isEmpty())
        return physical;
    return joined(physical);
}

CsvLines Form62CsvImport::fileLines(const QString &path)
{
    const auto refused = [](const runtime::Error &error) {
        CsvLines out;
        out.refusal = QStringLiteral("файл не прочитан (") + error.message + u')';
        return out;
    };
    const auto opened = runtime::fs::openForReading(path);
    if (!opened)
        return refused(opened.error());
    QFile file;
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*opened);
        return refused(runtime::fs::failWithDevice(file, path).error());
    }
    LineSplitter splitter;
    QByteArray chunk(qsizetype(1) << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return refused(runtime::fs::failWithDevice(file, path).error());
        if (n == 0 || !splitter.feed(QByteArrayView(chunk.constData(), n)))
            break;
    }
    CsvLines physical = splitter.finish();
    if (!physical.refusal.isEmpty())
        return physical;
    return joined(physical);
}

CsvLines Form62CsvImport::tableLines(const QList<QByteArray> &physical)
{
    // A quoted field may hold line breaks (a name that wraps in its cell): the lines it spans
    // are one line of the table.
    CsvLines out;
    QuoteState quotes;
    qsizetype opened = 0; // the line a quote still open began on
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QByteArray &line = physical[i];
        if (line.contains('\0')) {
            out.refusal = QStringLiteral("не текстовый файл (нулевые байты), не загружен");
            return out;
        }
        if (quotes.quoted) {
            quotes.follow("\n");
            if (out.lines.last().size() + 1 + line.size() > maxLineLength) {
                out.refusal = tooLongText(opened + 1);
                out.lines.clear();
                return out;
            }
            out.lines.last() += '\n' + line;
        } else {
            if (line.size() > maxLineLength) {
                out.refusal = tooLongText(i + 1);
                out.lines.clear();
                return out;
            }
            quotes = {}; // a line of its own
            opened = i;
            out.lines.append(line);
        }
        quotes.follow(line);
        if (quotes.misplaced) {
            out.refusal = QStringLiteral("в строке %1 кавычка поля закрыта не перед \";\" и не в "
                                         "конце строки; файл не загружен")
                              .arg(opened + 1);
            out.lines.clear();
            return out;
        }
    }
    if (quotes.quoted)
        out.refusal = QStringLiteral("кавычка, открытая в строке %1, не закрыта до конца файла; "
                                     "файл не загружен")
                          .arg(opened + 1);
    return out;
}

bool Form62CsvImport::store(const QString &name, const QList<QByteArray> &records, CsvFile &file,
                            CsvLoad &load)
{
    // The file's rows by institution, each institution's report written under its marker; all
    // of them in one transaction. A file with a report left in use is not loaded as a whole.
    QList<qint32> institutions;
    QHash<qint32, QList<QByteArray>> rowsOf;
    for (const QByteArray &bytes : records) {
        QByteArray view = QByteArray::fromRawData(bytes.constData(), bytes.size());
        const qint32 institution = data::OtchetRecord(view).codUch();
        auto &rows = rowsOf[institution];
        if (rows.isEmpty())
            institutions.append(institution);
        rows.append(bytes);
    }
    // Rows already stored stay and are counted; a report of which every row is stored gets
    // nothing written, and the result says so.
    int present = 0;
    const auto nothingWritten = [&](qint32 institution, int rows) {
        load.messages.append(name + QStringLiteral(": отчет ЛПУ %1: все его строки (%2) уже "
                                                   "есть, ничего не записано")
                                        .arg(institution)
                                        .arg(rows));
    };
    // The district counted twice is asked about before anything is queued, so that no question
    // waits while the file's transaction is open; not when nothing of the report can be written.
    bool whole = true;
    SummaryOverlap overlap(m_context, m_prompter, m_year);
    for (qsizetype i = 0; i < institutions.size();) {
        const QList<QByteArray> &rows = rowsOf[institutions[i]];
        const QByteArray &first = rows.first();
        const auto twice = overlap.question(form, 0, first);
        if (!twice) {
            load.messages.append(name + QStringLiteral(": не загружен (") + twice.error().message +
                                 u')');
            return false;
        }
        if (!twice->isEmpty()) {
            const auto stored = allStored(institutions[i], rows);
            if (!stored) {
                load.messages.append(name + QStringLiteral(": не загружен (") +
                                     stored.error().message + u')');
                return false;
            }
            if (*stored) {
                nothingWritten(institutions[i], int(rows.size()));
                present += int(rows.size());
                institutions.removeAt(i);
                continue;
            }
        }
        if (!twice->isEmpty() && !overlap.confirmed(*twice)) {
            load.messages.append(name + QStringLiteral(": отчет ЛПУ %1: ").arg(institutions[i]) +
                                 SummaryOverlap::declinedText());
            whole = false;
            institutions.removeAt(i);
            continue;
        }
        overlap.queued(form, 0, first);
        ++i;
    }
    entry::ReportBatch batch(m_context);
    int added = 0;
    int duplicates = 0;
    qsizetype written = 0;
    for (qint32 inst : institutions) {
        const auto told = [&, inst](const entry::BatchResult &r) {
            written += r.state == entry::BatchResult::State::Loaded;
            if (r.state == entry::BatchResult::State::Loaded && r.added == 0 && r.duplicates > 0)
                nothingWritten(inst, r.duplicates);
            if (r.state == entry::BatchResult::State::InUse) {
                load.messages.append(name +
                                     QStringLiteral(": отчет ЛПУ %1 занят, не загружен").arg(inst));
                whole = false;
            }
            added += r.added;
            duplicates += r.duplicates;
        };
        const entry::ReportIdentity id{m_year, form, inst, 0, data::PeriodKind::Year, 0};
        if (const auto queued =
                batch.add(id, rowsOf.value(inst), entry::BatchMode::Complete, {}, told);
            !queued) {
            load.messages.append(name + QStringLiteral(": не загружен (") + queued.error().message +
                                 u')');
            return false;
        }
    }
    if (const auto stored = batch.flush(); !stored) {
        // Every report written and only the markers left: the file stays, to be loaded again.
        load.messages.append(
            name + (written == institutions.size()
                        ? QStringLiteral(": ") + ImportReports::markerLeftText(stored.error())
                        : QStringLiteral(": не загружен (") + stored.error().message + u')'));
        return false;
    }
    file.errors = duplicates + present;
    load.rowsAdded += added;
    load.rowsPresent += duplicates + present;
    if (whole)
        load.loaded.append(name);
    return whole;
}

Result<bool> Form62CsvImport::allStored(qint32 institution, const QList<QByteArray> &records)
{
    const auto report = entry::ReportReader(m_context).report(m_year, form, 0, institution);
    if (!report)
        return std::unexpected(report.error());
    QSet<int> stored;
    for (const entry::ReportRow &row : *report)
        stored.insert(row.rowId);
    return std::all_of(records.begin(), records.end(), [&](const QByteArray &bytes) {
        QByteArray view = QByteArray::fromRawData(bytes.constData(), bytes.size());
        return stored.contains(data::OtchetRecord(view).unicodStr());
    });
}

void Form62CsvImport::loadFile(const QString &path, CsvFile &file,
                               const entry::FormCatalogue &catalogue, int district, CsvLoad &load)
{
    const QString &name = file.name;
    auto say = [&](const QString &message) {
        load.messages.append(name + QStringLiteral(": ") + message);
    };
    const entry::FormTable *table = catalogue.table(file.table);
    const auto leading = leadingFields(file.table);
    if (!table || !leading) {
        say(QStringLiteral("?Tab") + QString::number(file.table));
        return;
    }
    int last = 0;
    const QList<entry::FormRow> rows = catalogue.rows(file.table);
    for (const entry::FormRow &row : rows) {
        if (row.number <= lastReadableRow)
            last = std::max(last, row.number);
    }

    CsvLines read;
    if (!readLines(path, name, read, load))
        return;
    const QList<QByteArray> &lines = read.lines;
    if (lines.size() < 2 ||
        (file.table == 5000 ? numberAt(firstField(lines[1]), 3, 6)
                            : numberAt(firstField(lines[1]), 2, 5)) != file.table) {
        say(QStringLiteral("?? (во второй строке нет кода таблицы %1)").arg(file.table));
        return;
    }
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size() && first < 0; ++i) {
        if (isColumnNumbers(lines[i]))
            first = i + 1;
    }
    if (first < 0) {
        say(QStringLiteral("?? (нет строки номеров граф \"1;2;3;4;5;6;7\")"));
        return;
    }

    QList<QByteArray> records;
    bool bad = false;
    auto add = [&](const RowRecord &row, qint64 tableCode, int rowId) {
        auto bytes = row.bytes(district, file.institution, tableCode, rowId);
        if (!bytes) {
            say(bytes.error().message);
            bad = true;
            return;
        }
        records.append(*bytes);
    };
    auto number = [&](const QByteArray &field, qint64 tableCode, int n, int column) {
        const auto v = value(field);
        if (!v) {
            say(QStringLiteral("таблица %1, строка %2, графа %3: не число \"%4\", не записано")
                    .arg(tableCode)
                    .arg(n)
                    .arg(column)
                    .arg(text(field.trimmed(), read.utf8)));
            return Decimal();
        }
        return *v;
    };

    qsizetype at = first;
    int n = 0;
    RowRecord row;
    // The fields a line of the table can fill; the rest of a line is not read.
    const int usable = file.table == 8000 ? 106 : *leading + columnCount(*table);
    while (n < last && at < lines.size()) {
        ++n;
        const QList<QByteArray> fields = splitFields(lines[at++], usable);
        auto field = [&](int k) { return k <= fields.size() ? fields[k - 1] : QByteArray(); };
        if (file.table == 8000) {
            // Fields 3 to 106 fill the rows n of tables 8000 to 8006.
            row.clear();
            for (int f = 3; f <= 106; ++f) {
                const auto [part, column] = *splitTable8000Column(f);
                row.set(column, number(field(f), part, n, column));
                const int complete = part == 8003 ? 26 : 13;
                if (column == complete) {
                    if (const entry::FormRow *r = rowAt(catalogue.rows(part), n))
                        add(row, part, r->id);
                    else
                        say(QStringLiteral("err str#=") + QString::number(n));
                    row.clear();
                }
            }
            continue;
        }
        row.clear();
        const int columns = columnCount(*table);
        for (int column = 1; column <= columns; ++column)
            row.set(column, number(field(*leading + column), file.table, n, column));
        if (const entry::FormRow *r = rowAt(rows, n)) {
            add(row, file.table, r->id);
        } else {
            say(QStringLiteral("err"));
            ++n; // the next line belongs to the row after the missing one
        }
    }
    if (file.table == 8000 && at < lines.size() && lines[at].contains("(8030)")) {
        const QByteArray &line = lines[at];
        if (line.size() >= position8030) {
            qsizetype end = line.indexOf(';', position8030 - 1);
            if (end < 0)
                end = line.size();
            const QByteArray field = line.mid(position8030 - 1, end - position8030 + 1);
            const Decimal v = number(field, table8030, 1, 1);
            if (!v.isZero() && !v.isNegative()) {
                RowRecord visits;
                visits.set(1, v);
                add(visits, table8030, row8030);
            }
        }
    }
    if (bad)
        return;
    store(name, records, file, load);
}

CsvLoad Form62CsvImport::loadFiles(const QString &folder, QList<CsvFile> &files,
                                   runtime::Progress *progress)
{
    CsvLoad load;
    if (files.isEmpty())
        return load;
    const auto cat = catalogue();
    if (!cat) {
        load.messages.append(cat.error().message);
        return load;
    }
    const auto names = data::ReferenceNames::read(m_context, data::ReferenceNames::Institutions);
    if (progress)
        progress->setTotal(files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (progress && progress->cancelled()) {
            load.cancelled = true;
            break;
        }
        CsvFile &file = files[i];
        if (progress)
            progress->step(i, file.name);
        const data::ReferenceInstitution *found =
            names ? names->institution(file.institution) : nullptr;
        if (!names) {
            load.messages.append(file.name + QStringLiteral(": ") + names.error().message);
        } else if (!found || file.institution == 0) {
            load.messages.append(file.name + QStringLiteral(": ") +
                                 unknownInstitutionText(file.name.left(3)));
        } else if (const auto path = pathOf(folder, file); !path) {
            load.messages.append(file.name + QStringLiteral(": ") + path.error().message);
        } else {
            loadFile(*path, file, *cat, int(found->district), load);
        }
        if (progress)
            progress->step(i + 1, file.name);
    }
    return load;
}

CsvLoad Form62CsvImport::loadSummary(const QString &folder, CsvFile &file)
{
    CsvLoad load;
    const auto cat = catalogue();
    if (!cat) {
        load.messages.append(cat.error().message);
        return load;
    }
    const auto path = pathOf(folder, file);
    if (!path) {
        load.messages.append(file.name + QStringLiteral(": ") + path.error().message);
        return load;
    }
    CsvLines read;
    if (!readLines(*path, file.name, read, load))
        return load;
    const QList<QByteArray> &lines = read.lines;
    auto say = [&](const QString &message) {
        load.messages.append(file.name + QStringLiteral(": ") + message);
    };

    const auto names = data::ReferenceNames::read(m_context, data::ReferenceNames::Institutions);
    if (!names) {
        load.messages.append(file.name + QStringLiteral(": ") + names.error().message);
        return load;
    }
    QHash<qint32, int> districts; // institution -> district, -1 when not in boln
    QList<QByteArray> records;
    bool bad = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qint64 code = numberAt(firstField(line), 1, 4);
        const entry::FormTable *table = cat->table(code);
        if (!table || !leadingFields(code)) {
            say(QStringLiteral("err") + QString::number(i + 1));
            continue;
        }
        const QList<QByteArray> fields = splitFields(line, 3 + columnCount(*table));
        auto field = [&](int k) { return k <= fields.size() ? fields[k - 1] : QByteArray(); };
        bool ok = false;
        const qint32 inst = field(2).trimmed().toInt(&ok);
        if (!districts.contains(inst)) {
            const data::ReferenceInstitution *found = names->institution(inst);
            districts.insert(inst, found && ok ? int(found->district) : -1);
            if (!found || !ok)
                say(unknownInstitutionText(text(field(2).trimmed(), read.utf8)));
        }
        const int district = std::max(districts.value(inst), 0);
        const int number = field(3).trimmed().toInt();
        const entry::FormRow *r = rowAt(cat->rows(code), number);
        if (!r) {
            say(QStringLiteral("err  str=") + text(field(3), read.utf8));
            continue;
        }
        RowRecord row;
        for (int column = 1; column <= columnCount(*table); ++column) {
            const auto v = value(field(3 + column));
            if (!v) {
                say(QStringLiteral("таблица %1, ЛПУ %2, строка %3, графа %4: не число \"%5\", не "
                                   "записано")
                        .arg(code)
                        .arg(inst)
                        .arg(number)
                        .arg(column)
                        .arg(text(field(3 + column).trimmed(), read.utf8)));
                continue;
            }
            row.set(column, *v);
        }
        auto bytes = row.bytes(district, inst, code, r->id);
        if (!bytes) {
            say(bytes.error().message);
            bad = true;
            continue;
        }
        records.append(*bytes);
    }
    if (!bad)
        store(file.name, records, file, load);
    return load;
}

} // namespace zemor::exchange
