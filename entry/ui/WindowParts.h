#pragma once

// What the windows of the control runs share besides runtime/ui/WindowParts.h: a group of
// options numbered from 1, and a list with a detail line under it.

#include "runtime/ui/Controls.h"
#include "runtime/ui/QueueModel.h"
#include "runtime/ui/WindowParts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QVariantList>

namespace zemor::entry::ui {

using runtime::ui::bindList;
using runtime::ui::buttonRow;

// Radio buttons "<equate>:RADIO1", ... in `row` of `box`, numbered from 1 in the group;
// `checked` is checked.
inline QButtonGroup *optionGroup(QWidget *box, QHBoxLayout *row, const QString &equate,
                                 const QStringList &texts, int checked)
{
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto *option = runtime::ui::createControl<QRadioButton>(
            box, QStringLiteral("%1:RADIO%2").arg(equate).arg(i + 1), texts.at(i));
        group->addButton(option, i + 1);
        row->addWidget(option);
    }
    group->button(checked)->setChecked(true);
    return group;
}

// A list and the read-only line under it that shows the whole of a long text of the current row
// (a formula, a failure's text, the terms of a sum).
struct DetailedList
{
    QTableView *list = nullptr;
    QLineEdit *line = nullptr;
    runtime::ui::ListBinding *binding = nullptr;
};

// The list `listEquate` of `rows` (`fields` each) in `format`, and under it the line
// `lineEquate` showing details[row] of the current row (blank past its end), both added to
// `layout`; the first row is current.
inline DetailedList addDetailedList(QWidget *parent, QBoxLayout *layout, const QString &listEquate,
                                    const QString &lineEquate, int fields,
                                    const QList<QVariantList> &rows, const QString &format,
                                    const QStringList &details)
{
    DetailedList out;
    auto *model = new runtime::ui::QueueModel(fields, parent);
    model->setLines(rows);
    out.list = runtime::ui::createControl<QTableView>(parent, listEquate);
    out.binding = bindList(out.list, model, format);
    layout->addWidget(out.list, 1);
    out.line = runtime::ui::createControl<QLineEdit>(parent, lineEquate);
    out.line->setReadOnly(true);
    layout->addWidget(out.line);
    QLineEdit *line = out.line;
    QObject::connect(out.list->selectionModel(), &QItemSelectionModel::currentChanged, line,
                     [line, details](const QModelIndex &current) {
                         const int row = current.row();
                         line->setText(row >= 0 && row < details.size() ? details.at(row)
                                                                        : QString());
                     });
    if (!rows.isEmpty())
        out.list->setCurrentIndex(model->index(0, 0));
    return out;
}

} // namespace zemor::entry::ui
