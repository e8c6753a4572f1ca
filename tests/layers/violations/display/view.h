/*
 * Declares a QWidget subclass whose OnCommand is defined in app/window/viewcommand.cpp.
 */
#pragma once

#include <QWidget>

class CView : public QWidget
{
public:
    void OnCommand();
};
