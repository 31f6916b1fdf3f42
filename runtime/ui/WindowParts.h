#pragma once

// Pieces that the windows of every folder build from: a command button (Enter presses it while it
// has the focus, as Space does, but Enter in a field never does: the window's default button
// stays the one it names), a button for the mouse alone, a list format read from its text, a list
// bound to its format, and a row of buttons pushed to the right.
//
// A list format the program writes itself and cannot read is a programming error (asserted in
// debug builds); a release build shows such a list unformatted.

#include "runtime/ui/Controls.h"
#include "runtime/ui/ListBinding.h"
#include "runtime/ui/ListFormat.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QTableView>

#include <initializer_list>

namespace zemor::runtime::ui {

// A push button that is never the window's default and that Enter presses while it has the
// focus.
class CommandButton : public QPushButton
{
public:
    CommandButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
    {
        setAutoDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A command button named `equate` showing `text` (and `tip` as its tool tip, when given).
inline QPushButton *commandButton(QWidget *parent, const QString &equate, const QString &text,
                                  const QString &tip = {})
{
    QPushButton *b = createControl<CommandButton>(parent, equate, text);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// A button for the mouse beside a list or fields that keep the keyboard: it never takes the
// focus from them by Tab, is never the window's default, and Enter does not press it.
inline QPushButton *clickButton(QWidget *parent, const QString &equate, const QString &text)
{
    QPushButton *b = createControl<QPushButton>(parent, equate, text);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

// The list format written as `text`.
inline ListFormat formatOf(const QString &text)
{
    const auto format = ListFormat::parse(text);
    Q_ASSERT_X(format, "formatOf", qPrintable(text));
    return format.value_or(ListFormat());
}

// The binding of `view` to `model` in the list format written as `format`.
inline ListBinding *bindList(QTableView *view, QueueModel *model, const QString &format)
{
    return new ListBinding(view, model, formatOf(format));
}

// The buttons in a row, pushed to the right.
inline QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace zemor::runtime::ui
