#pragma once

// Reads a workbook file (the zipped XML workbook format, whatever the file's name ends in) into
// a Workbook: the first worksheet's cells with their values (shared and inline strings,
// numbers, the cached results of formulas and the formulas themselves), borders, bold, italic,
// underline, font name and size, horizontal alignment and wrapping, column widths, row heights
// and merged areas. Charts, pictures, number formats, colours and further sheets are not read.
//
// The file comes from outside and is checked as it is read: a file that is not a zip archive,
// a damaged archive, an entry larger than kMaxEntrySize, malformed XML, a string index or a cell
// position outside the sheet all give DamagedFile naming the file; a sheet whose cells and
// merged areas cover more than kMaxCells cells gives Overflow, naming the area that is too
// large; a missing file gives FileNotFound. The file is opened once, without waiting (a FIFO or
// device under its name is refused as not a regular file), and the archive is read through that
// one descriptor. Nothing is returned half read.

#include "runtime/core/Error.h"
#include "runtime/office/Workbook.h"

#include <QString>

namespace zemor::runtime::office {

class XlsxReader
{
public:
    static constexpr qint64 kMaxEntrySize = qint64(64) << 20;
    // Cells a sheet may hold, counting every cell a merged area covers: a form template has
    // some thousands; a small file can describe millions of empty cells, each of which takes
    // memory and is written out again.
    static constexpr qint64 kMaxCells = qint64(1) << 18;

    [[nodiscard]] static Result<Workbook> read(const QString &path);
    // Whether the file starts like a zip archive (the only kind read() accepts).
    static bool looksLikeWorkbook(const QString &path);
};

} // namespace zemor::runtime::office
