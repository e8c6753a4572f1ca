#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDialog;
class DialogWindow;
class QLineEdit;
class QWidget;

// One run of a dialog's data exchange, towards the members (saveAndValidate) or towards the
// controls. A failed step stops the steps after it.
class CDataExchange
{
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate);

    // The edit field of control id, remembered as the one a failure points the user to.
    QLineEdit* PrepareEditCtrl(int id);
    // Gives the last prepared field the focus with all its text selected.
    void Fail();
    bool Failed() const { return m_bFailed; }

    const bool m_bSaveAndValidate;

private:
    CDialog& m_dialog;
    QLineEdit* m_pLastEdit = nullptr;
    bool m_bFailed = false;
};

// The main window's client area, which the window passes in while it exists: a dialog without
// a parent opens on it, and a message box with no dialog open belongs to its window. Null: no
// owner, as before the window is made.
void SetDialogOwner(QWidget* clientArea);
QWidget* DialogOwner();

// Exchanges a UTF-8 text member with the edit field of control id.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
// On the way to the members: more than maxChars characters (not bytes) fail with the message
// "Please enter no more than <maxChars> characters.".
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars);
// A text the settings file will store: one line, as a pasted text may not be.
void DDV_OneLine(CDataExchange& dx, const std::string& value);

// A modal dialog run from a template. It lives on the stack of the one command that shows it;
// its window exists only while DoModal runs.
class CDialog
{
public:
    // A null parent makes the dialog owner (SetDialogOwner) the owner.
    explicit CDialog(int templateId, QWidget* pParent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // IDOK or IDCANCEL as the dialog ended, -1 when there is no such template.
    int DoModal();

    // Runs the exchange; FALSE if a step failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Checks control check and clears the other radio buttons from first to last.
    void CheckRadioButton(int first, int last, int check);
    QWidget* GetDlgItem(int id) const;
    void EndDialog(int result);

protected:
    virtual void DoDataExchange(CDataExchange& dx);
    // Fills the controls from the members; TRUE lets the first tab stop take the focus.
    virtual BOOL OnInitDialog();
    // Closes with IDOK only once the exchange has passed.
    virtual void OnOK();
    virtual void OnCancel();

    // The dialog's message map: the handler of a click on control id.
    void OnClicked(int id, std::function<void()> handler);

private:
    void OnCommand(int id);

    int m_nIDTemplate;
    QWidget* m_pParent;
    std::unique_ptr<DialogWindow> m_pWindow;
    std::vector<std::pair<int, std::function<void()>>> m_clickHandlers;
};
