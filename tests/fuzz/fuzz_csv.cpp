// Fuzz target of the CSV reader of form 62: the input is a file's bytes, cut into lines (at LF,
// or at CR in a file that ends its lines so; a UTF-8 mark dropped); the lines a quoted field spans
// are joined, and each table line is split into fields and its values read. A refusal is an answer;
// a sound answer must be made of the file's own lines, no line lost or made up. Any crash,
// sanitizer report or hang is a finding. The whole load over the same seeds is replay_csv_load.

#include "exchange/Form62CsvImport.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using zemor::exchange::Form62CsvImport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const zemor::exchange::CsvLines read = Form62CsvImport::contentLines(bytes);
    if (!read.refusal.isEmpty())
        return 0;
    // In a file whose every CR stands before LF, every LF ends a table line or is a break
    // inside a quoted field.
    const bool lfOnly = !QByteArray(bytes.data(), bytes.size()).replace("\r\n", "").contains('\r');
    QByteArrayView text = bytes;
    if (read.utf8 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    qsizetype ends = text.count('\n');
    if (!text.isEmpty() && !text.endsWith('\n'))
        ++ends; // the last line without its end
    qsizetype breaks = 0;
    for (const QByteArray &line : read.lines) {
        breaks += line.count('\n');
        if (line.size() > Form62CsvImport::maxLineLength)
            std::abort(); // a line longer than any the reader takes
        for (const QByteArray &field : Form62CsvImport::splitFields(line))
            (void)Form62CsvImport::value(field);
    }
    if (lfOnly && read.lines.size() + breaks != ends)
        std::abort(); // a line lost or made up
    return 0;
}
