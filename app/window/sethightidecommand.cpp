// The Set High Tide command: it runs a dialog and writes the settings file.

#include "app/core/accepthightide.h"
#include "app/core/storedreference.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/messagebox.h"
#include "app/dialogs/sethightidedlg.h"
#include "app/window/ebbmarkapp.h"
#include "app/window/mainframe.h"

#include "model/tideclock.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QString>

namespace
{

// "marked read-only" as "Marked read-only.".
QString SentenceOf(QString phrase)
{
    if (!phrase.isEmpty()) {
        phrase[0] = phrase[0].toUpper();
    }
    return phrase + u'.';
}

} // namespace

void CMainFrame::OnSetHighTide()
{
    // The dialog edits the reference. While a station is followed the clock shows the
    // station's place, so the stored reference is offered, all of it.
    const HighTideEntry reference =
        theTideClock.m_pSource ? LoadStoredEntry(theApp.Profile())
                               : HighTideEntry{theTideClock.m_strPlace, theTideClock.m_strDate,
                                               theTideClock.m_strTime, theTideClock.m_nAmPm};
    CSetHighTideDlg dlg;
    dlg.m_strPlace = reference.place;
    dlg.m_strDate = reference.date;
    dlg.m_strTime = reference.time;
    dlg.m_nAmPm = reference.amPm;
    if (dlg.DoModal() == IDOK) {
        const HighTideEntry entry{dlg.m_strPlace, dlg.m_strDate, dlg.m_strTime, dlg.m_nAmPm};
        switch (AcceptHighTide(theTideClock, theApp.Profile(), entry)) {
        case SetHighTideOutcome::Stored:
            break;
        case SetHighTideOutcome::StoreFailed:
            // The new reference is in use, but the next start would quietly go back to the
            // old one: say so rather than let the user believe it was kept.
            // The second line names the cause: a lock, a full disk, a file marked read-only.
            AfxMessageBox(QString::fromUtf8(LoadString(AFX_IDP_FAILED_TO_WRITE_FILE))
                              .arg(theApp.Profile().path())
                              .append(u'\n')
                              .append(SentenceOf(theApp.Profile().errorString()))
                              .toStdString(),
                          MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_WRITE_FILE);
            break;
        case SetHighTideOutcome::Invalid:
        case SetHighTideOutcome::OrderError:
            SendErrorNotice(*theApp.Document(), theTideClock);
            break;
        }
    } else {
        theApp.LoadSettings();
    }
    RepaintWindow();
}
