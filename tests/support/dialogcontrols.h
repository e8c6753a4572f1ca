#pragma once

#include "app/dialogs/dialogbuilder.h"

#include <QAbstractButton>
#include <QLineEdit>

// The controls of a dialog built from its template, by control id; null where there is none.

inline QLineEdit* Edit(QWidget* dialog, int id)
{
    auto* window = qobject_cast<DialogWindow*>(dialog);
    return window ? qobject_cast<QLineEdit*>(window->Control(id)) : nullptr;
}

inline QAbstractButton* Button(QWidget* dialog, int id)
{
    auto* window = qobject_cast<DialogWindow*>(dialog);
    return window ? qobject_cast<QAbstractButton*>(window->Control(id)) : nullptr;
}
