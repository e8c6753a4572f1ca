// The Set High Tide command: it runs a dialog and writes the settings file.

#include "app/core/accepthightide.h"
#include "app/core/stationsource.h"
#include "app/core/storedreference.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/outsidetext.h"
#include "app/dialogs/sethightidedlg.h"
#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"

#include "display/ebbmarkview.h"

#include "model/tideclock.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace
{

// A high tide stored while a station is followed ends the following: asked before it does.
bool EndsTheFollowingAgreed()
{
    const StationTideSource* followed = theApp.FollowedStation();
    if (!followed) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(LoadString(AFX_IDS_APP_TITLE)),
                    QObject::tr("This high tide stops the following of the tide station %1; the "
                                "clock goes back to your own high tide. Store it?")
                        .arg(QString::fromStdString(followed->station().info().name)),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    ShowPlainTextIn(box);
    box.setDefaultButton(QMessageBox::Yes);
    ApplyDialogColors(box);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void CMainFrame::OnSetHighTide()
{
    if (!m_pView) {
        return;
    }
    // The dialog edits the reference. While a station is followed the clock shows the
    // station's place, so the stored reference is offered, all of it.
    const HighTideEntry reference =
        theTideClock.m_pSource ? m_settings.tide.reference
                               : HighTideEntry{theTideClock.m_strPlace, theTideClock.m_strDate,
                                               theTideClock.m_strTime, theTideClock.m_nAmPm};
    CSetHighTideDlg dlg;
    dlg.m_strPlace = reference.place;
    dlg.m_strDate = reference.date;
    dlg.m_strTime = reference.time;
    dlg.m_nAmPm = reference.amPm;
    // A refused entry, one that could not be stored, or one whose end of the following is not
    // agreed, comes back as typed until it is stored or cancelled; the end of the following is
    // asked about once.
    bool followingEndAgreed = false;
    while (dlg.DoModal() == IDOK) {
        if (!followingEndAgreed && !(followingEndAgreed = EndsTheFollowingAgreed())) {
            continue;
        }
        const HighTideEntry entry{dlg.m_strPlace, dlg.m_strDate, dlg.m_strTime, dlg.m_nAmPm};
        const SetHighTideOutcome outcome = AcceptHighTide(theTideClock, theApp.Profile(), entry);
        if (outcome == SetHighTideOutcome::Stored) {
            RepaintWindow();
            return;
        }
        if (outcome == SetHighTideOutcome::StoreFailed) {
            // The next start would quietly go back to what the file holds: the window shows
            // that, and the user is told.
            theApp.ReportStoreFailure();
            theApp.LoadSettings();
            RepaintWindow();
            continue;
        }
        dlg.ReopenAtFault(outcome == SetHighTideOutcome::OrderError);
        SendErrorNotice(*theApp.Document(), theTideClock);
        // The record is as it was; the view shows it again behind the dialog.
        m_pView->update();
    }
    theApp.LoadSettings();
    RepaintWindow();
}
