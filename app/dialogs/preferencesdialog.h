#pragma once

#include "app/core/preferences.h"

class QWidget;

// The program's one Preferences dialog: a column of groups, one a concern (the clock's
// format, and whatever else the program lets the user choose), with OK and Cancel. It lives on
// the stack of the command that shows it, like the entry dialogs.
class PreferencesDialog
{
public:
    // A null parent makes the dialog owner (SetDialogOwner) the owner.
    explicit PreferencesDialog(QWidget* pParent = nullptr);

    // IDOK with m_preferences as the groups left them, or IDCANCEL with m_preferences
    // unchanged.
    int DoModal();

    Preferences m_preferences;

private:
    QWidget* m_parent;
};
