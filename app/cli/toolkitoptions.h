#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

// Qt's standard options (-session ID from a session manager, -platform NAME, -style NAME,
// -reverse and the like) belong to the window program, which hands them to the toolkit.
// Parse them with single-dash words taken as long options, as Qt reads them.

// The options Qt Gui and Qt Widgets document as their own, hidden from the help.
QList<QCommandLineOption> ToolkitOptions();

// Whether `arguments`, the program's name first, hold nothing but such options, each with its
// value: then the program opens its window. No arguments at all count too.
bool OnlyToolkitOptions(const QStringList& arguments);
