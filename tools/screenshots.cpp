// Writes pictures of the three dialogs and the two notices, grabbed from the real widgets,
// into the directory given (docs/screenshots by default). Run it on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/tools/ebbmark_screenshots docs/screenshots
#include "app/dialogs/aboutdlg.h"
#include "app/dialogs/dialogbuilder.h"
#include "app/dialogs/ebbmarkdoc.h"
#include "app/dialogs/messagebox.h"
#include "app/dialogs/predictdlg.h"
#include "app/dialogs/sethightidedlg.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace
{

bool allSaved = true;

// Once the next modal window is on screen, saves its picture and closes it as Escape would.
void GrabNextModal(const QString& path)
{
    QTimer::singleShot(50, [path] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            GrabNextModal(path);
            return;
        }
        if (!modal->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            allSaved = false;
        }
        QMetaObject::invokeMethod(modal, "reject");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
    SetDialogBkColor(QColor(192, 192, 192), QColor(0, 0, 0));
    SetMessageBeeper([](unsigned) {});

    CSetHighTideDlg setHighTide;
    setHighTide.m_strPlace = "DEEP RUN";
    setHighTide.m_strDate = "12/12/92";
    setHighTide.m_strTime = "12:21";
    setHighTide.m_nAmPm = 1;
    GrabNextModal(dir.filePath(QStringLiteral("set-high-tide.png")));
    setHighTide.DoModal();

    CPredictDlg predict;
    predict.m_strDate = "3/7/93";
    predict.m_strTime = "9:45";
    GrabNextModal(dir.filePath(QStringLiteral("predict-tide.png")));
    predict.DoModal();

    CAboutDlg about;
    GrabNextModal(dir.filePath(QStringLiteral("about.png")));
    about.DoModal();

    CEbbmarkDoc doc;
    GrabNextModal(dir.filePath(QStringLiteral("notice-order.png")));
    doc.OnNotifyOrder();
    GrabNextModal(dir.filePath(QStringLiteral("notice-invalid.png")));
    doc.OnNotifyInvalid();

    return allSaved ? 0 : 1;
}
