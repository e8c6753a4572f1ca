#include "app/dialogs/messagebox.h"

#include "app/dialogs/dialog.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/outsidetext.h"

#include "res/helpcontexts.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace
{

// Qt has one beep for every kind of warning.
MessageBeeper messageBeeper = [](unsigned) { QApplication::beep(); };

QMessageBox::Icon IconOf(unsigned type)
{
    // The mask drops other style bits: 0x31 & 0xF0 is 0x30, the Warning icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

QWidget* MessageBoxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    QWidget* owner = DialogOwner();
    return owner ? owner->window() : nullptr;
}

} // namespace

int AfxMessageBox(std::string_view text, unsigned type, int idHelp)
{
    QMessageBox box(IconOf(type), QString::fromUtf8(LoadString(AFX_IDS_APP_TITLE)),
                    QString::fromUtf8(text), QMessageBox::Ok, MessageBoxOwner());
    ShowPlainTextIn(box);
    ApplyDialogColors(box);
    if (box.parentWidget()) {
        // As a dialog: the status indicator must still take clicks while the box is up.
        box.setWindowModality(Qt::WindowModal);
    }
    if (idHelp != 0) {
        box.setProperty(kHelpContextProperty, kHelpContextPrompt + idHelp);
    }
    box.exec();
    return IDOK;
}

int AfxMessageBox(int idPrompt, unsigned type)
{
    return AfxMessageBox(LoadString(idPrompt), type, idPrompt);
}

void MessageBeep(unsigned type)
{
    messageBeeper(type);
}

MessageBeeper SetMessageBeeper(MessageBeeper beeper)
{
    return std::exchange(messageBeeper, std::move(beeper));
}
