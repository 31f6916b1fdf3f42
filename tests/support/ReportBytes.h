#pragma once

// The rows of a report data file ("F0007.dat") decoded from its bytes, past every reader of the
// program: the file is opened with SQLite itself and each record of its table `records` (column
// `data`) is taken apart by the record's byte layout, written out here once more:
//
//   offset  0  CODREG     byte
//   offset  1  CODUCH     32-bit little-endian
//   offset  8  MES        32-bit little-endian (a daily form's day number)
//   offset 12  TIP        byte
//   offset 13  UNICODSTR  16-bit little-endian
//   offset 15  DATA1..35  9 bytes each, packed: the high half of the first byte is the sign
//                         (0 positive), then 17 digits, the last 3 after the point
//
// A value is given as plain text, the way a person writes it: "-99999999", "13.6", "0".

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace zemor::test {

struct RawReportRow
{
    int district = 0;
    qint32 institution = 0;
    qint32 period = 0;
    int kind = 0;
    int rowId = 0;
    QStringList values; // value n at [n - 1], 35 of them
};

inline QString packedText(const unsigned char *p)
{
    QString digits;
    digits += QChar(u'0' + (p[0] & 0x0F));
    for (int i = 1; i < 9; ++i) {
        digits += QChar(u'0' + (p[i] >> 4));
        digits += QChar(u'0' + (p[i] & 0x0F));
    }
    QString whole = digits.left(14);
    QString places = digits.mid(14);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (places.endsWith(u'0'))
        places.chop(1);
    QString text = places.isEmpty() ? whole : whole + u'.' + places;
    if ((p[0] >> 4) != 0 && text != u"0")
        text.prepend(u'-');
    return text;
}

// Every record of the file; empty when it cannot be read.
inline QList<RawReportRow> rawReportRows(const QString &path)
{
    QList<RawReportRow> rows;
    if (!QFile::exists(path))
        return rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT data FROM records", -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(select, 0));
            if (!p || sqlite3_column_bytes(select, 0) < 330)
                continue;
            auto int32 = [p](int at) {
                return qint32(quint32(p[at]) | quint32(p[at + 1]) << 8 | quint32(p[at + 2]) << 16 |
                              quint32(p[at + 3]) << 24);
            };
            RawReportRow row;
            row.district = p[0];
            row.institution = int32(1);
            row.period = int32(8);
            row.kind = p[12];
            row.rowId = qint16(quint16(p[13]) | quint16(p[14]) << 8);
            for (int n = 0; n < 35; ++n)
                row.values.append(packedText(p + 15 + 9 * n));
            rows.append(row);
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// The one record of (institution, period, row id), or a row with no values when there is none or
// more than one.
inline RawReportRow rawReportRow(const QString &path, qint32 institution, qint32 period, int rowId)
{
    QList<RawReportRow> found;
    for (const RawReportRow &r : rawReportRows(path))
        if (r.institution == institution && r.period == period && r.rowId == rowId)
            found.append(r);
    return found.size() == 1 ? found.first() : RawReportRow{};
}

} // namespace zemor::test
