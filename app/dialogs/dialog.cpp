#include "app/dialogs/dialog.h"

#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/messagebox.h"

#include "platform/profile.h"
#include "res/dialogs.h"
#include "res/helpcontexts.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

namespace
{

// Cleared by Qt when the window goes before it says so.
QPointer<QWidget> dialogOwner;

} // namespace

void SetDialogOwner(QWidget* clientArea)
{
    dialogOwner = clientArea;
}

QWidget* DialogOwner()
{
    return dialogOwner;
}

CDataExchange::CDataExchange(CDialog& dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog)
{
}

QLineEdit* CDataExchange::PrepareEditCtrl(int id)
{
    m_pLastEdit = qobject_cast<QLineEdit*>(m_dialog.GetDlgItem(id));
    return m_pLastEdit;
}

void CDataExchange::Fail()
{
    m_bFailed = true;
    if (m_pLastEdit) {
        m_pLastEdit->setFocus();
        m_pLastEdit->selectAll();
    }
}

void DDX_Text(CDataExchange& dx, int id, std::string& value)
{
    if (dx.Failed()) {
        return;
    }
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit) {
        return;
    }
    if (dx.m_bSaveAndValidate) {
        value = edit->text().toStdString();
    } else {
        edit->setText(QString::fromStdString(value));
    }
}

void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars)
{
    if (dx.Failed() || !dx.m_bSaveAndValidate) {
        return;
    }
    if (QString::fromStdString(value).toUcs4().size() > maxChars) {
        AfxMessageBox(FormatString1(AFX_IDP_PARSE_STRING_SIZE, std::to_string(maxChars)),
                      MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
        dx.Fail();
    }
}

void DDV_OneLine(CDataExchange& dx, const std::string& value)
{
    if (dx.Failed() || !dx.m_bSaveAndValidate) {
        return;
    }
    if (!IsOneLine(value)) {
        AfxMessageBox(IDS_ONE_LINE, MB_ICONEXCLAMATION);
        dx.Fail();
    }
}

CDialog::CDialog(int templateId, QWidget* pParent) : m_nIDTemplate(templateId), m_pParent(pParent)
{
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    const DialogTemplate* dialogTemplate = LoadDialogTemplate(m_nIDTemplate);
    if (!dialogTemplate) {
        return -1;
    }
    // Without a parent, a dialog opens on the main window's client area.
    QWidget* owner = m_pParent ? m_pParent : DialogOwner();
    m_pWindow = BuildDialog(*dialogTemplate, owner);
    m_pWindow->setProperty(kHelpContextProperty, kHelpContextResource + m_nIDTemplate);
    QObject::connect(m_pWindow.get(), &DialogWindow::command, m_pWindow.get(),
                     [this](int id) { OnCommand(id); });
    if (OnInitDialog()) {
        if (QWidget* first = m_pWindow->FirstTabStop()) {
            first->setFocus();
        }
    }
    const int result = m_pWindow->exec();
    m_pWindow.reset();
    return result;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(*this, bSaveAndValidate != FALSE);
    DoDataExchange(dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::CheckRadioButton(int first, int last, int check)
{
    for (int id = first; id <= last; ++id) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
            button->setChecked(id == check);
        }
    }
}

QWidget* CDialog::GetDlgItem(int id) const
{
    return m_pWindow ? m_pWindow->Control(id) : nullptr;
}

void CDialog::EndDialog(int result)
{
    if (m_pWindow) {
        m_pWindow->done(result);
    }
}

void CDialog::DoDataExchange(CDataExchange&) {}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClicked(int id, std::function<void()> handler)
{
    m_clickHandlers.emplace_back(id, std::move(handler));
}

void CDialog::OnCommand(int id)
{
    if (id == IDOK) {
        OnOK();
        return;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return;
    }
    for (const auto& [handlerId, handler] : m_clickHandlers) {
        if (handlerId == id) {
            handler();
        }
    }
}
