#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

// Texts that come from a station file or from the user (names, datums, zones, sources, typed
// places) are shown as they are. Qt takes a text that looks like markup for rich text, in
// which an image tag reads any file, even a device or a FIFO, and sizes grow a window; so
// every widget that shows such a text gets it through one of these.

// A label that shows its text as plain text, whatever the text holds.
QLabel* NewOutsideTextLabel(QWidget* parent);

// A message box that shows its text as plain text.
void ShowPlainTextIn(QMessageBox& box);

// A tooltip (QToolTip, an item's tooltip role, the status indicator) that shows the text as it
// is: unchanged where Qt would take it for plain text, else every character escaped.
QString OutsideTextToolTip(const QString& text);

// A window title that shows the text as it is: Qt takes "[*]" in a title for the mark of a
// modified document.
QString OutsideTextTitle(const QString& text);
