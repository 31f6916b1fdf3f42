#pragma once

// A district's exchange file as a district sends its year to the region: many institutions,
// each with a small report for every month of a monthly form, all in one file written by the
// program's own writer. Its shape by default: 1,000 institutions x 12 months of form 7 (table
// 1000, rows 1 to 4, columns 1 to 4): 12,000 reports, 48,000 records.
//
// The values hold together as a statistician's would: column 1 is columns 2 and 3 together,
// column 4 is at most column 1, and row 1 is rows 2 to 4 together in every column, so that the
// form's controls pass.
//
//     const DistrictShape shape;                      // or {.institutions = 300}
//     must(writeDistrictFile(dir + "/r1_2025.dat", shape), "district file");
//     must(addDistrictInstitutions(shape), "institutions"); // named in the working directory

#include "data/DataContext.h"
#include "data/ExchangeFile.h"
#include "data/OpenedFile.h"
#include "data/records/BolnRecord.h"
#include "data/records/OtchetRecord.h"
#include "runtime/core/Error.h"
#include "runtime/decimal/Decimal.h"
#include "runtime/store/Transaction.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zemor::bench {

struct DistrictShape
{
    qint64 form = 7;
    int institutions = 1000;
    int months = 12;
    int firstInstitution = 10001;
    std::uint8_t district = 1;
    static constexpr int table = 1000;
    static constexpr int rows = 4;
    static constexpr int columns = 4;

    int reports() const { return institutions * months; }
    int records() const { return reports() * rows; }
};

namespace detail {

// A record field the shape cannot fail to set; a failure is a fault of the shape.
inline void mustSet(const runtime::Status &set)
{
    if (!set) {
        std::fprintf(stderr, "district record: %s\n", qPrintable(set.error().message));
        std::abort();
    }
}

} // namespace detail

// The records of every report, institution after institution, month after month, row after row.
inline std::vector<QByteArray> districtRecords(const DistrictShape &shape)
{
    std::vector<QByteArray> out;
    out.reserve(size_t(shape.records()));
    for (int i = 0; i < shape.institutions; ++i) {
        for (int month = 1; month <= shape.months; ++month) {
            // Rows 2 to 4 as men, women and those first diagnosed; row 1 their sums.
            qint64 men[DistrictShape::rows] = {};
            qint64 women[DistrictShape::rows] = {};
            qint64 first[DistrictShape::rows] = {};
            for (int row = 1; row < DistrictShape::rows; ++row) {
                men[row] = (i * 37 + month * 11 + row * 5) % 90;
                women[row] = (i * 23 + month * 7 + row * 13) % 110;
                first[row] = (men[row] + women[row]) / 3;
                men[0] += men[row];
                women[0] += women[row];
                first[0] += first[row];
            }
            for (int row = 0; row < DistrictShape::rows; ++row) {
                QByteArray bytes(data::OtchetRecord::recordSize, '\0');
                data::OtchetRecord r(bytes);
                r.clear();
                r.setCodReg(shape.district);
                r.setCodUch(shape.firstInstitution + i);
                detail::mustSet(r.setCodTab(DistrictShape::table));
                r.setMes(std::uint8_t(month));
                r.setUnicodStr(qint16(row + 1));
                const qint64 all = men[row] + women[row];
                const qint64 values[DistrictShape::columns] = {all, men[row], women[row],
                                                               first[row]};
                for (int c = 0; c < DistrictShape::columns; ++c)
                    detail::mustSet(r.setData(c + 1, runtime::Decimal(std::int64_t(values[c]))));
                out.push_back(bytes);
            }
        }
    }
    return out;
}

// The district's exchange file at `path`.
[[nodiscard]] inline runtime::Status writeDistrictFile(const QString &path,
                                                       const DistrictShape &shape)
{
    auto writer = data::ExchangeFileWriter::create(path);
    if (!writer)
        return std::unexpected(writer.error());
    for (const QByteArray &r : districtRecords(shape)) {
        if (auto s = writer->appendReport(shape.form, r); !s)
            return s;
    }
    return writer->commit();
}

// The district's institutions added to the working directory's `boln` in one transaction, each
// named "Учреждение <code>", a central hospital in town working since 2000.
[[nodiscard]] inline runtime::Status addDistrictInstitutions(const DistrictShape &shape)
{
    data::DataContext ctx;
    data::OpenedFile boln(ctx, data::FileId::boln);
    if (!boln.status())
        return boln.status();
    auto tx = runtime::store::Transaction::begin(boln.file());
    if (!tx)
        return std::unexpected(tx.error());
    for (int i = 0; i < shape.institutions; ++i) {
        const int code = shape.firstInstitution + i;
        data::BolnRecord r(ctx.record(data::FileId::boln));
        r.clear();
        r.setUnicod(code);
        if (auto s = r.setCodReg(shape.district); !s)
            return s;
        if (auto s = r.setVid(1); !s)
            return s;
        r.setSel(1);
        r.setSYear(2000);
        r.setNazv(QStringLiteral("Учреждение %1").arg(code));
        if (auto s = boln.file().add(); !s)
            return s;
    }
    return tx->commit();
}

} // namespace zemor::bench
