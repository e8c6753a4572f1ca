#include "res/dialogs.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/version.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace
{

// A string_view need not end in a zero byte, so the length is passed along with the pointer. The
// bytes are read as UTF-8.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// "text=command" for command items, "text{...}" for popups, "-" for separators.
QStringList Describe(std::span<const MenuItem> items)
{
    // A popup calls this function again for its own items and puts the joined result in braces, so
    // nesting of any depth ends up in one string per top-level item. A popup without items gives
    // "text{}", and an empty span gives an empty list.
    QStringList described;
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItemKind::Command:
            described << Text(item.text) + '=' + QString::number(item.command);
            break;
        case MenuItemKind::Popup:
            described << Text(item.text) + '{' + Describe(item.items).join(',') + '}';
            break;
        case MenuItemKind::Separator:
            described << QStringLiteral("-");
            break;
        }
    }
    return described;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void strings_data();
    void strings();
    void formattedString();
    void menus_data();
    void menus();
    void accelerators();
    void templates();
    void tideIcon();
    void secondIcon();
    void versionBlock();
};

void TestResources::strings_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("window title") << IDR_MAINFRAME << "Riva Zezev";
    QTest::newRow("order notice: two blanks before must, a line break after earlier")
        << IDS_ORDER_ERROR
        << "The high tide date & time that are set  must be earlier \n"
           "than the present and predicted date & time.";
    QTest::newRow("invalid notice") << IDS_INVALID_DATE << "Invalid date or time.";
    QTest::newRow("prompt 113 is one blank") << ID_NOTIFY_ORDER << " ";
    QTest::newRow("prompt 114 is one blank") << ID_NOTIFY_INVALID << " ";
    QTest::newRow("application title") << AFX_IDS_APP_TITLE << "Ondavel";
    QTest::newRow("help cannot be launched")
        << AFX_IDP_FAILED_TO_LAUNCH_HELP << "Failed to launch help.";
    // An id that is in use but has no prompt and an id unknown to the table must both read as
    // empty text, so the result alone does not tell a caller which of the two it was.
    QTest::newRow("Set has no prompt") << ID_SET_HIGH_TIDE << "";
    QTest::newRow("an id without a string") << 4242 << "";
}

void TestResources::strings()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    // The comparison is exact, so doubled blanks, trailing blanks and line breaks in the rows
    // above all count.
    QCOMPARE(Text(LoadString(id)), text);
}

void TestResources::formattedString()
{
    QCOMPARE(QString::fromStdString(FormatString1(AFX_IDP_PARSE_STRING_SIZE, "23")),
             QStringLiteral("Please enter no more than 23 characters."));
    // A replacement holding the placeholder is not replaced again.
    QCOMPARE(QString::fromStdString(FormatString1(AFX_IDP_PARSE_STRING_SIZE, "%1%1")),
             QStringLiteral("Please enter no more than %1%1 characters."));
}

void TestResources::menus_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("items");
    // Set keeps its five blanks and has no mnemonic; Help is marked for the right-hand end.
    QTest::newRow("present-time menu")
        << IDR_MAINFRAME
        << QStringList{"Set     =109", "&Predict=110",
                       "&Clock{&Station...=120,&Tides...=121,Pre&ferences...=32773,-,&Quit=57665}",
                       "\b&Help{&Index=57666,&Using Help=57667,-,&About Ondavel..=57664}"};
    QTest::newRow("prediction menu")
        << IDR_PREDICT_MENU
        << QStringList{"&Reset=32772", "&Predict=110",
                       "&Clock{&Tides...=121,Pre&ferences...=32773,-,&Quit=57665}",
                       "\b&Help{&Index=57666,&Using Help=57667,-,&About Ondavel=57664}"};
    QTest::newRow("no such menu") << IDD_ABOUTBOX << QStringList{};
}

void TestResources::menus()
{
    QFETCH(int, id);
    QFETCH(QStringList, items);
    QCOMPARE(Describe(LoadMenu(id)), items);
    // The row for a missing menu expects an empty list, and back() on an empty span is undefined,
    // so the check on the last item is left out there.
    if (!items.isEmpty()) {
        QCOMPARE(LoadMenu(id).back().text.front(), kMenuRightJustify);
    }
}

// The two F1 keys in their order, F1 still marked as the last entry; Ctrl+T and Ctrl+Q before
// them.
void TestResources::accelerators()
{
    QStringList entries;
    for (const Accelerator& key : LoadAccelerators(IDR_MAINFRAME)) {
        entries << QStringLiteral("%1 %2 %3")
                       .arg(key.flags, 2, 16, QChar(u'0'))
                       .arg(key.key, 2, 16, QChar(u'0'))
                       .arg(key.command);
    }
    QCOMPARE(entries, QStringList({"09 54 121", "09 51 57665", "05 70 57668", "81 70 57669"}));
    QVERIFY(LoadAccelerators(IDR_PREDICT_MENU).empty());
}

void TestResources::templates()
{
    for (int id : {IDD_ABOUTBOX, IDD_SET_HIGH_TIDE, IDD_PREDICT}) {
        const DialogTemplate* dialog = LoadDialogTemplate(id);
        // A failed QVERIFY returns from the test at once, so the loop below never follows a null
        // template.
        QVERIFY(dialog);
        for (const DialogControl& control : dialog->controls) {
            // Masking with both flags and comparing with both demands that each bit is set; a
            // plain non-zero test would pass with just one of them.
            QCOMPARE(control.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
            // No text carries a mnemonic.
            QVERIFY(control.text.find('&') == std::string_view::npos);
        }
    }
    // The first two templates share one style word. The about box differs in lacking 0x10000000
    // and in adding 0x00C80000.
    QCOMPARE(LoadDialogTemplate(IDD_SET_HIGH_TIDE)->style, 0x900000C0u);
    QCOMPARE(LoadDialogTemplate(IDD_PREDICT)->style, 0x900000C0u);
    QCOMPARE(LoadDialogTemplate(IDD_ABOUTBOX)->style, 0x80C800C0u);
    QVERIFY(!LoadDialogTemplate(IDR_MAINFRAME));
}

void TestResources::tideIcon()
{
    const QImage icon(LoadIconXpm(IDR_MAINFRAME));
    QCOMPARE(icon.size(), QSize(32, 32));
    const QSet<QRgb> standardColours = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Every pixel must be opaque and one of the sixteen colours listed, and the outermost ring,
    // rows and columns 0 and 31, must be red.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QCOMPARE(qAlpha(pixel), 255);
            QVERIFY(standardColours.contains(pixel | 0xFF000000));
            if (x == 0 || y == 0 || x == 31 || y == 31) {
                QCOMPARE(QColor(pixel), QColor(255, 0, 0));
            }
        }
    }
    QCOMPARE(QColor(icon.pixel(2, 29)), QColor(0, 0, 255));     // water at the lower left
    QCOMPARE(QColor(icon.pixel(16, 3)), QColor(255, 255, 255)); // sky
}

void TestResources::secondIcon()
{
    const QImage icon = QImage(LoadIconXpm(IDI_TIDE)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The whole picture is transparent but for one opaque pixel at (12,6), so the expected
            // alpha depends on the position alone.
            const bool cyan = x == 12 && y == 6;
            QCOMPARE(qAlpha(icon.pixel(x, y)), cyan ? 255 : 0);
        }
    }
    QCOMPARE(QColor(icon.pixel(12, 6)), QColor(0, 191, 191));
    QVERIFY(!LoadIconXpm(IDD_ABOUTBOX));
}

void TestResources::versionBlock()
{
    const VersionInfo& version = ProgramVersion();
    // 1.0.0.1 as file and product version, an application for 16-bit Windows.
    QCOMPARE(version.fixed.fileVersionMS, 0x00010000u);
    QCOMPARE(version.fixed.fileVersionLS, 0x00000001u);
    QCOMPARE(version.fixed.productVersionMS, 0x00010000u);
    QCOMPARE(version.fixed.productVersionLS, 0x00000001u);
    QCOMPARE(version.fixed.fileFlagsMask, 0x3Fu);
    QCOMPARE(version.fixed.fileOS, 0x00010001u);
    QCOMPARE(version.fixed.fileType, 1u);
    // The block's name is the language followed by the code page, four hex digits each: "0409" and
    // "04E4" match the two numbers checked next.
    QCOMPARE(version.stringBlock, std::string_view("040904E4"));
    QCOMPARE(version.language, std::uint16_t(0x0409));
    QCOMPARE(version.codePage, std::uint16_t(0x04E4));

    // Joining key and value into one text checks the order of the entries too. An entry with an
    // empty value stays in the list and reads "CompanyName=".
    QStringList strings;
    for (const VersionString& entry : version.strings) {
        strings << QString::fromUtf8(entry.key) + '=' + QString::fromUtf8(entry.value);
    }
    QCOMPARE(strings, QStringList({"CompanyName=", "FileDescription=EBBMARK MFC Application",
                                   "FileVersion=1.0.001", "InternalName=EBBMARK", "LegalCopyright=",
                                   "LegalTrademarks=", "OriginalFilename=EBBMARK.EXE",
                                   "ProductName=EBBMARK", "ProductVersion=1.0.001"}));
    QCOMPARE(version.moduleName, std::string_view("EBBMARK"));
    QCOMPARE(version.moduleDescription, std::string_view("EBBMARK Windows Application"));
}

// The test class is declared in a source file, not a header, so moc's output has to be included
// after it for the slots to be found.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
