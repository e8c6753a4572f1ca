#include "app/dialogs/aboutdlg.h"

#include "app/dialogs/outsidetext.h"
#include "res/resource.h"

#include <QLabel>
#include <QWidget>

#include <utility>

const char* const CAboutDlg::kLicenceAndSources =
    "EBBMARK is free software under the GNU General Public License, version 3 or later, and "
    "comes with no warranty.\n\n"
    "Real stations: harmonic constants of XTide's data set harmonics-dwf-20191229-free "
    "(Debian package xtide-data), compiled by David Flater. Its stations of the United States "
    "come from NOAA's National Ocean Service and are U.S. Government material in the public "
    "domain, not subject to copyright.\n\n"
    "Not for navigation.";

CAboutDlg::CAboutDlg(QStringList otherSources)
    : CDialog(IDD_ABOUTBOX), m_otherSources(std::move(otherSources))
{
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange&) {}

BOOL CAboutDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Below the template's controls, which keep their places; the box grows to hold it.
    const QWidget* ok = GetDlgItem(IDOK);
    QWidget* box = ok->window();
    // The template's own margin, right of OK.
    const int margin = box->width() - ok->geometry().right() - 1;
    QString sources = QString::fromUtf8(kLicenceAndSources);
    if (!m_otherSources.isEmpty()) {
        sources += QStringLiteral("\n\nStations imported from other sources:\n") +
                   m_otherSources.join(u'\n');
    }
    // The credits come from the harmonics files.
    auto* text = NewOutsideTextLabel(box);
    text->setText(sources);
    text->setObjectName(QStringLiteral("licenceAndSources"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int width = box->width() - 2 * margin;
    text->setGeometry(margin, box->height(), width, text->heightForWidth(width));
    text->show();
    box->setFixedSize(box->width(), text->geometry().bottom() + margin);
    return result;
}
