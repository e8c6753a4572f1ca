// Station names that look like markup, shown by every surface of the window exactly as they
// are: no image read, no window grown, no text bold, linked or cut short.

#include "windowtest.h"

#include "app/core/heightunits.h"
#include "app/dialogs/stationdialog.h"
#include "app/dialogs/stationlistmodel.h"
#include "app/window/tidewindow.h"
#include "tides/harmonics.h"
#include "tides/tcdfixture.h"

#include <QHelpEvent>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

using namespace windowtest;

namespace
{

// A document that notes each resource its markup asks for instead of reading it.
class ResourceNoter : public QTextDocument
{
public:
    QStringList asked;

protected:
    QVariant loadResource(int, const QUrl& name) override
    {
        asked << name.toString();
        return {};
    }
};

// What a tooltip shows: Qt takes it for rich text when Qt::mightBeRichText() says so. The
// markup, were any left, reads no file here.
QString ShownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    ResourceNoter document;
    document.setHtml(tip);
    return document.toPlainText();
}

// A station's name in the harmonics file, and as the program shows it.
void HostileNames()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* what, const QString& name) {
        QTest::newRow(what) << name << name;
    };
    row("image of a device", QStringLiteral("<img src=/dev/null>Null Harbour"));
    row("image of a missing file", QStringLiteral("<img src=/nonexistent/fifo>Fifo Bay"));
    row("huge image", QStringLiteral("<img width=40000 height=40000>Big Bay"));
    row("bold", QStringLiteral("<b>Bold</b> Point"));
    row("link", QStringLiteral("<a href=\"https://example.org/\">Link</a> Cove"));
    // The clock's place, its first 23 characters, ends inside the tag "<i".
    row("tag cut off", QStringLiteral("<b>Cut</b> Off Point <i>Reach</i>"));
    row("lone bracket", QStringLiteral("Cut <off Reach"));
    row("entities", QStringLiteral("&lt;b&gt; Entity &amp; Inlet"));
    row("modified mark", QStringLiteral("Star [*] Sound"));
    row("plain ampersand", QStringLiteral("Tom & Jerry Landing"));
    QTest::newRow("line break") << QStringLiteral("Line\nBreak Bay")
                                << QStringLiteral("Line Break Bay");
}

} // namespace

class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tideWindow_data() { HostileNames(); }
    void tideWindow();
    void stationDialog_data() { HostileNames(); }
    void stationDialog();
    void stationListToolTips_data() { HostileNames(); }
    void stationListToolTips();
    void clockToolTip_data() { HostileNames(); }
    void clockToolTip();
    void statusAreaToolTip_data() { HostileNames(); }
    void statusAreaToolTip();

private:
    // The fixture's reference station under the row's name, followed by the window.
    void FollowStationNamed(const QString& name, const QString& shown);

    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
    std::unique_ptr<QTemporaryDir> m_harmonics;
    QString m_file;
    QByteArray m_savedPath;
};

void TestOutsideText::init()
{
    m_session.Begin(m_modals);
    m_session.Clock().Set(1780315200); // 2026-06-01 12:00 UTC, within the fixture's years
    m_harmonics = std::make_unique<QTemporaryDir>();
    m_file = m_harmonics->filePath(QStringLiteral("outside.tcd"));
    m_savedPath = qgetenv("HFILE_PATH");
}

void TestOutsideText::cleanup()
{
    CMainFrame::SetStatusAreaProbe(&QSystemTrayIcon::isSystemTrayAvailable);
    QToolTip::hideText();
    Session::End(m_modals);
    qputenv("HFILE_PATH", m_savedPath);
}

void TestOutsideText::FollowStationNamed(const QString& name, const QString& shown)
{
    TcdFixtureTexts texts;
    texts.name = name.toStdString();
    QVERIFY(writeTcdFixture(m_file.toStdString(), texts));
    qputenv("HFILE_PATH", QFile::encodeName(m_file));
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\nDate=3/4/94\nTime=5:07\nAMPM=0\n"
                            "Station=" +
                            shown.toUtf8() + "\n");
    Session::Start();
    QVERIFY(theTideClock.m_pSource);
}

// The caption in plain text, the title as it is, the window at its own size.
void TestOutsideText::tideWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    FollowStationNamed(name, shown);
    QVERIFY(Choose("&Tides..."));
    TideWindow* window = Frame()->TidesWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QLabel* caption = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().contains("Night is shaded")) {
            caption = label;
        }
    }
    QVERIFY(caption);
    QCOMPARE(caption->textFormat(), Qt::PlainText);
    QVERIFY2(caption->text().startsWith(shown + ". Times in "), qPrintable(caption->text()));
    QCOMPARE(window->windowHandle()->title(), "Tides: " + shown);
    QVERIFY(window->width() < 2000 && window->height() < 2000);
}

// The status line and the preview in plain text, each naming the station as it is.
void TestOutsideText::stationDialog()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TcdFixtureTexts texts;
    texts.name = name.toStdString();
    QVERIFY(writeTcdFixture(m_file.toStdString(), texts));
    const tides::Catalogue harmonics({m_file.toStdString()});
    StationDialog dialog(harmonics, shown.toStdString(), HeightUnits::Metres);
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    const auto labelShowing = [&labels](const QString& text) -> QLabel* {
        for (QLabel* label : labels) {
            if (label->text() == text || label->text().startsWith(text + u'\n')) {
                return label;
            }
        }
        return nullptr;
    };
    QLabel* status = labelShowing("Near the station followed: " + shown);
    QVERIFY(status);
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QLabel* preview = labelShowing(shown + " (harmonic)");
    QVERIFY2(preview, qPrintable(dialog.previewText()));
    QCOMPARE(preview->textFormat(), Qt::PlainText);
}

// Each row's tooltip shows the name, and the kind that names the reference, as they are.
void TestOutsideText::stationListToolTips()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    TcdFixtureTexts texts;
    texts.name = name.toStdString();
    QVERIFY(writeTcdFixture(m_file.toStdString(), texts));
    const tides::Catalogue harmonics({m_file.toStdString()});
    StationDialog dialog(harmonics, {}, HeightUnits::Metres);
    const StationListModel* model = dialog.model();
    bool seenSubordinate = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const tides::StationInfo& station = model->stationAt(row);
        const QString tip =
            model->data(model->index(row, StationListModel::NameColumn), Qt::ToolTipRole)
                .toString();
        QCOMPARE(ShownToolTip(tip),
                 station.reference ? shown : QString::fromStdString(station.name));
        if (!station.reference) {
            seenSubordinate = true;
            const QString kind =
                model->data(model->index(row, StationListModel::KindColumn), Qt::ToolTipRole)
                    .toString();
            QCOMPARE(ShownToolTip(kind), "offsets from " + shown);
        }
    }
    QVERIFY(seenSubordinate);
}

// The clock's tooltip names the followed station in full, then its water and the hint.
void TestOutsideText::clockToolTip()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    FollowStationNamed(name, shown);
    CEbbmarkView* view = Frame()->GetActiveView();
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    const QStringList lines = ShownToolTip(QToolTip::text()).split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], shown);
    QVERIFY2(lines[1].startsWith("Water "), qPrintable(lines[1]));
    QCOMPARE(lines[2], QString("Following a tide station; Station... to change"));
}

// The indicator's tooltip keeps the place and both tide times, whatever the place holds.
void TestOutsideText::statusAreaToolTip()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    CMainFrame::SetStatusAreaProbe([] { return true; });
    FollowStationNamed(name, shown);
    Frame()->showMinimized();
    QSystemTrayIcon* indicator = Frame()->StatusIndicator();
    QVERIFY(indicator);
    const QString summary = CMainFrame::TideSummary(theTideClock);
    QCOMPARE(summary.count(u'\n'), 3);
    QVERIFY(summary.contains("High Tide: ") && summary.contains("Low Tide: "));
    QCOMPARE(ShownToolTip(indicator->toolTip()), summary);
    // Only a text that Qt would take for markup is changed at all.
    QCOMPARE(indicator->toolTip() == summary, !Qt::mightBeRichText(summary));
    QCOMPARE(Frame()->windowHandle()->title(), QString::fromStdString(theTideClock.m_strPlace));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
