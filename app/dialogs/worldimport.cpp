#include "app/dialogs/worldimport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace
{

QString& importerOverride()
{
    static QString program;
    return program;
}

QString importer()
{
    if (!importerOverride().isEmpty()) {
        return importerOverride();
    }
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/ebbmark-import-stations");
    return QFileInfo(beside).isExecutable()
               ? beside
               : QStandardPaths::findExecutable(QStringLiteral("ebbmark-import-stations"));
}

QString stageText(const QString& stage)
{
    if (stage == u"installing") {
        return QObject::tr("Downloading the database with npm...");
    }
    if (stage == u"reading") {
        return QObject::tr("Reading the stations...");
    }
    if (stage == u"writing") {
        return QObject::tr("Writing the harmonics file...");
    }
    return QObject::tr("Starting...");
}

} // namespace

QString SetWorldImporter(QString program)
{
    return std::exchange(importerOverride(), std::move(program));
}

WorldImportEnd RunWorldImport(QWidget* parent, QString* problem)
{
    const QString title = QObject::tr("Add World Stations");
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
        QMessageBox::information(
            parent, title,
            QObject::tr("Adding the world's stations needs Node.js and npm, which fetch and read "
                        "the database. Install them, then try again:\n\n"
                        "    sudo apt install nodejs npm"));
        *problem = QObject::tr("Node.js and npm are needed.");
        return WorldImportEnd::Failed;
    }
    const QString program = importer();
    if (program.isEmpty()) {
        *problem = QObject::tr("ebbmark-import-stations is not installed.");
        return WorldImportEnd::Failed;
    }
    QMessageBox ask(QMessageBox::Question, title,
                    QObject::tr("This downloads the open Neaps tide database "
                                "(@neaps/tide-database on the npm registry, kept in "
                                "~/.cache/ebbmark/npm) and writes its stations of every "
                                "continent into a harmonics file of your own.\n\n"
                                "Each station keeps its licence: public domain (NOAA), "
                                "CC BY 4.0 or CC BY-NC 4.0 (TICON-4; not for commercial "
                                "use).\n\nDownload and add them?"),
                    QMessageBox::Cancel, parent);
    QPushButton* add = ask.addButton(QObject::tr("&Download and add"), QMessageBox::AcceptRole);
    ask.setDefaultButton(add);
    ask.exec();
    if (ask.clickedButton() != add) {
        return WorldImportEnd::Declined;
    }

    QProcess process;
    QProgressDialog bar(stageText({}), QObject::tr("Cancel"), 0, 100, parent);
    bar.setWindowTitle(title);
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(0);
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    bool done = false;
    bool cancelled = false;
    QEventLoop loop;
    const auto readProgress = [&] {
        while (process.canReadLine()) {
            // "progress PERCENT STAGE"; the importer's other lines are for a terminal.
            const QStringList words = QString::fromUtf8(process.readLine()).trimmed().split(u' ');
            bool number = false;
            const int percent = words.value(1).toInt(&number);
            if (words.size() == 3 && words[0] == u"progress" && number) {
                bar.setValue(std::clamp(percent, 0, 100));
                bar.setLabelText(stageText(words[2]));
                done = done || words[2] == u"done";
            }
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &bar, readProgress);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            loop.quit();
        }
    });
    QObject::connect(&bar, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        process.kill();
    });
    process.start(program, {QStringLiteral("--progress")});
    bar.show();
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart) {
        loop.exec();
    }
    process.waitForFinished(5000);
    readProgress();
    // Closed, the bar says it was cancelled; it is past that now.
    QObject::disconnect(&bar, &QProgressDialog::canceled, &loop, nullptr);
    bar.close();
    if (cancelled) {
        return WorldImportEnd::Cancelled;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && done) {
        return WorldImportEnd::Added;
    }
    // The importer's last word on standard error says why.
    const QStringList said =
        QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    *problem = said.isEmpty() ? process.errorString() : said.back();
    return WorldImportEnd::Failed;
}
