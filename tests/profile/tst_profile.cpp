#include "platform/profile.h"
#include "support/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<std::string>)

namespace
{

// A file that mixes everything a hand-edited settings file may hold.
constexpr char kRichFile[] = "; tide clock settings\r\n"
                             "\r\n"
                             "[Recent File List]\r\n"
                             "File1=\r\n"
                             "File2=C:\\TIDES\\HARBOUR.TID\r\n"
                             "[ ondavel ]\r\n"
                             "  LOCATION = \"Deep Run\"  \r\n"
                             "# not a comment=kept\r\n"
                             "Location=second copy\r\n"
                             "just some words\r\n"
                             "Date='12/12/92'\r\n"
                             "\r\n"
                             "   ; trailing comment\r\n"
                             "[Settings]\r\n"
                             "PreviewPages=1\r\n"
                             "[Ondavel]\r\n"
                             "Time=never read\r\n";

} // namespace

class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsMissingFileAsFallbackWithoutCreatingIt();
    void readsValues_data();
    void readsValues();
    void readsIntegers_data();
    void readsIntegers();
    void readsAtMost259Characters_data();
    void readsAtMost259Characters();
    void survivesBinaryAndNonUtf8Content();

    void storesChangingOnlyItsLine_data();
    void storesChangingOnlyItsLine();
    void removesEveryLineOfItsKey_data();
    void removesEveryLineOfItsKey();
    void storesSeveralKeysAsOneReplacement_data();
    void storesSeveralKeysAsOneReplacement();
    void storedValuesReadBackUnchanged_data();
    void storedValuesReadBackUnchanged();
    void refusesWhatCannotBeStored_data();
    void refusesWhatCannotBeStored();
    void storeKeepsPermissions();
    void storeCreatesMissingFolders();

    void defaultPathFollowsXdgConfigHome_data();
    void defaultPathFollowsXdgConfigHome();

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_Profile::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"test.INI"_s);
}

void tst_Profile::readsMissingFileAsFallbackWithoutCreatingIt()
{
    const CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("Ondavel", "Location", "DEEP RUN"), "DEEP RUN");
    QCOMPARE(profile.GetProfileInt("Ondavel", "AMPM", 1), 1);
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_Profile::readsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<std::optional<std::string>>("expected");
    const auto value = [](const char* text) { return std::optional<std::string>(text); };
    const std::optional<std::string> missing;

    QTest::newRow("plain") << QByteArray("[S]\nK=v\n") << QByteArray("S") << QByteArray("K")
                           << value("v");
    QTest::newRow("names in other letter cases")
        << QByteArray("[oNdAvEl]\nlocation=x\n") << QByteArray("Ondavel") << QByteArray("LOCATION")
        << value("x");
    QTest::newRow("non-ASCII names in other letter cases")
        << QByteArray("[ÄRGER]\nΣΤΑΘΜΟΣ=x\n") << QByteArray("ärger") << QByteArray("σταθμος")
        << value("x");
    QTest::newRow("different non-UTF-8 names do not match")
        << QByteArray("[\xff]\nK=x\n") << QByteArray("\xfe") << QByteArray("K") << missing;
    QTest::newRow("same non-UTF-8 names match")
        << QByteArray("[\xff]\nK=x\n") << QByteArray("\xff") << QByteArray("K") << value("x");
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ S ]  \n\t K \t=  a b \t\n") << QByteArray("S") << QByteArray("K")
        << value("a b");
    QTest::newRow("section name ends at its last bracket")
        << QByteArray("[a]b] tail\nK=x\n") << QByteArray("a]b") << QByteArray("K") << value("x");
    QTest::newRow("bracket without close is no section")
        << QByteArray("[S]\n[T\nK=x\n") << QByteArray("S") << QByteArray("K") << value("x");
    QTest::newRow("comment line is no key")
        << QByteArray("[S]\n  ;K=x\nK=y\n") << QByteArray("S") << QByteArray("K") << value("y");
    QTest::newRow("commented section header")
        << QByteArray("[S]\n;[T]\nK=y\n") << QByteArray("S") << QByteArray("K") << value("y");
    QTest::newRow("no inline comment")
        << QByteArray("[S]\nK=a ; b\n") << QByteArray("S") << QByteArray("K") << value("a ; b");
    QTest::newRow("hash is ordinary")
        << QByteArray("[S]\n#K=a\n") << QByteArray("S") << QByteArray("#K") << value("a");
    QTest::newRow("line without equals is no key")
        << QByteArray("[S]\nK\nK=z\n") << QByteArray("S") << QByteArray("K") << value("z");
    QTest::newRow("empty value is not missing")
        << QByteArray("[S]\nK=  \n") << QByteArray("S") << QByteArray("K") << value("");
    QTest::newRow("double quotes removed")
        << QByteArray("[S]\nK=\" a \"\n") << QByteArray("S") << QByteArray("K") << value(" a ");
    QTest::newRow("single quotes removed")
        << QByteArray("[S]\nK='a'\n") << QByteArray("S") << QByteArray("K") << value("a");
    QTest::newRow("only one pair of quotes removed")
        << QByteArray("[S]\nK=''a''\n") << QByteArray("S") << QByteArray("K") << value("'a'");
    QTest::newRow("mismatched quotes kept")
        << QByteArray("[S]\nK=\"a'\n") << QByteArray("S") << QByteArray("K") << value("\"a'");
    QTest::newRow("lone quote kept")
        << QByteArray("[S]\nK=\"\n") << QByteArray("S") << QByteArray("K") << value("\"");
    QTest::newRow("first duplicate key wins")
        << QByteArray("[S]\nK=1\nk=2\n") << QByteArray("S") << QByteArray("K") << value("1");
    QTest::newRow("only first copy of a section searched")
        << QByteArray("[S]\nA=1\n[T]\n[S]\nK=2\n") << QByteArray("S") << QByteArray("K") << missing;
    QTest::newRow("key of another section")
        << QByteArray("[S]\n[T]\nK=1\n") << QByteArray("S") << QByteArray("K") << missing;
    QTest::newRow("key before any section")
        << QByteArray("K=1\n[S]\n") << QByteArray("S") << QByteArray("K") << missing;
    QTest::newRow("CRLF line ends")
        << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << QByteArray("S") << QByteArray("L") << value("w");
    QTest::newRow("CR line ends") << QByteArray("[S]\rK=v\rL=w\r") << QByteArray("S")
                                  << QByteArray("L") << value("w");
    QTest::newRow("mixed line ends")
        << QByteArray("[S]\rK=v\r\nL=w\nM=x") << QByteArray("S") << QByteArray("M") << value("x");
    QTest::newRow("CR CR LF is a blank line between")
        << QByteArray("[S]\r\r\nK=v\r\r\n") << QByteArray("S") << QByteArray("K") << value("v");
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << QByteArray("S") << QByteArray("K") << value("v");
    QTest::newRow("no final line break")
        << QByteArray("[S]\nK=v") << QByteArray("S") << QByteArray("K") << value("v");
    QTest::newRow("rich file, quoted first copy") << QByteArray(kRichFile) << QByteArray("Ondavel")
                                                  << QByteArray("Location") << value("Deep Run");
    QTest::newRow("rich file, repeated section ignored")
        << QByteArray(kRichFile) << QByteArray("Ondavel") << QByteArray("Time") << missing;
}

void tst_Profile::readsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(std::optional<std::string>, expected);
    WriteWholeFile(m_path, file);
    const CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString(section.toStdString(), key.toStdString(), "<fallback>"),
             expected.value_or("<fallback>"));
}

void tst_Profile::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << QByteArray("[S]\nN=0\n") << 0;
    QTest::newRow("two") << QByteArray("[S]\nN=2\n") << 2;
    QTest::newRow("negative") << QByteArray("[S]\nN=-15\n") << -15;
    QTest::newRow("plus sign") << QByteArray("[S]\nN=+7\n") << 7;
    QTest::newRow("trailing text ignored") << QByteArray("[S]\nN=12pm\n") << 12;
    QTest::newRow("blanks and quotes") << QByteArray("[S]\nN= '3' \n") << 3;
    QTest::newRow("no digits") << QByteArray("[S]\nN=PM\n") << 0;
    QTest::newRow("sign alone") << QByteArray("[S]\nN=-\n") << 0;
    QTest::newRow("empty") << QByteArray("[S]\nN=\n") << 0;
    QTest::newRow("too large") << QByteArray("[S]\nN=99999999999999999999\n") << INT_MAX;
    QTest::newRow("too small") << QByteArray("[S]\nN=-99999999999999999999\n") << INT_MIN;
    QTest::newRow("missing key") << QByteArray("[S]\nM=1\n") << 42;
    QTest::newRow("missing section") << QByteArray("[T]\nN=1\n") << 42;
}

void tst_Profile::readsIntegers()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    WriteWholeFile(m_path, file);
    QCOMPARE(CProfile(m_path).GetProfileInt("S", "N", 42), expected);
}

void tst_Profile::readsAtMost259Characters_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray ascii = QByteArray(300, 'a');
    QTest::newRow("ASCII") << ascii << ascii.first(259);
    QTest::newRow("exactly 259") << ascii.first(259) << ascii.first(259);
    const QByteArray accented = QByteArray("é").repeated(300);
    QTest::newRow("two-byte characters") << accented << accented.first(2 * 259);
    QTest::newRow("multi-byte character not cut")
        << QByteArray(258, 'a') + "€" + "bc" << QByteArray(258, 'a') + "€";
    QTest::newRow("invalid bytes count one each")
        << QByteArray(300, '\xff') << QByteArray(259, '\xff');
    QTest::newRow("truncated sequence counts byte by byte")
        << QByteArray(258, 'a') + "\xe2\x82" + "z" << QByteArray(258, 'a') + "\xe2";
    QTest::newRow("quotes removed before counting") << '"' + ascii + '"' << ascii.first(259);
}

void tst_Profile::readsAtMost259Characters()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    WriteWholeFile(m_path, "[S]\nK=" + value + "\nL=after\n");
    const CProfile profile(m_path);
    QCOMPARE(QByteArray::fromStdString(profile.GetProfileString("S", "K", "")), expected);
    QCOMPARE(profile.GetProfileString("S", "L", ""), "after");
}

void tst_Profile::survivesBinaryAndNonUtf8Content()
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 7919 + 13) % 256));
    // Nearly as long as a settings file may be.
    const QByteArray longLine((1 << 20) - 8192, '[');
    const QByteArray file = binary + "\n[S]\nBad=\xc3\x28\xff\xfe\nGood=ok\n" + longLine + "\n" +
                            QByteArray("\0\0=\0\n", 5) + "[T]\nK=v";
    WriteWholeFile(m_path, file);
    CProfile profile(m_path);
    QCOMPARE(profile.GetProfileString("S", "Bad", ""), "\xc3\x28\xff\xfe");
    QCOMPARE(profile.GetProfileString("S", "Good", ""), "ok");
    QCOMPARE(profile.GetProfileString("T", "K", ""), "v");
    QCOMPARE(profile.GetProfileString("S", std::string("\0\0", 2), "x"), std::string("\0", 1));

    QVERIFY(profile.WriteProfileString("S", "Good", "better"));
    QByteArray expected = file;
    expected.replace("Good=ok", "Good=better");
    QCOMPARE(ReadWholeFile(m_path), expected);
}

void tst_Profile::storesChangingOnlyItsLine_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    const auto file = [](const char* text) { return std::optional<QByteArray>(text); };
    const auto rich = [](const char* from, const char* to) {
        return QByteArray(kRichFile).replace(from, to);
    };

    QTest::newRow("new file") << std::optional<QByteArray>() << QByteArray("Ondavel")
                              << QByteArray("Location") << QByteArray("Harbour")
                              << QByteArray("[Ondavel]\nLocation=Harbour\n");
    QTest::newRow("empty file") << file("") << QByteArray("S") << QByteArray("K") << QByteArray("v")
                                << QByteArray("[S]\nK=v\n");
    QTest::newRow("replace keeps key spelling, spacing and CRLF")
        << file(kRichFile) << QByteArray("Ondavel") << QByteArray("location")
        << QByteArray("Harbour")
        << rich("  LOCATION = \"Deep Run\"  \r\n", "  LOCATION = Harbour\r\n");
    QTest::newRow("byte order mark kept")
        << file("\xEF\xBB\xBF[S]\r\nK=1\r\n") << QByteArray("S") << QByteArray("K")
        << QByteArray("2") << QByteArray("\xEF\xBB\xBF[S]\r\nK=2\r\n");
    QTest::newRow("replace first duplicate only")
        << file("[S]\nK=1\nK=2\n") << QByteArray("S") << QByteArray("k") << QByteArray("3")
        << QByteArray("[S]\nK=3\nK=2\n");
    QTest::newRow("replace empty value")
        << file("[S]\nK=\nL=1\n") << QByteArray("S") << QByteArray("K") << QByteArray("v")
        << QByteArray("[S]\nK=v\nL=1\n");
    QTest::newRow("replace last line without line break")
        << file("[S]\nK=1") << QByteArray("S") << QByteArray("K") << QByteArray("22")
        << QByteArray("[S]\nK=22");
    QTest::newRow("new key after the section's last entry, CRLF")
        << file(kRichFile) << QByteArray("Ondavel") << QByteArray("AMPM") << QByteArray("0")
        << rich("Date='12/12/92'\r\n", "Date='12/12/92'\r\nAMPM=0\r\n");
    QTest::newRow("new key in a section without entries")
        << file("[S]\n; note\n\n[T]\n") << QByteArray("S") << QByteArray("K") << QByteArray("v")
        << QByteArray("[S]\nK=v\n; note\n\n[T]\n");
    QTest::newRow("new key in the first copy of a repeated section")
        << file("[S]\nA=1\n[T]\n[S]\nB=2\n") << QByteArray("S") << QByteArray("B")
        << QByteArray("3") << QByteArray("[S]\nA=1\nB=3\n[T]\n[S]\nB=2\n");
    QTest::newRow("new key after a last line without line break")
        << file("[S]\nA=1") << QByteArray("S") << QByteArray("B") << QByteArray("2")
        << QByteArray("[S]\nA=1\nB=2\n");
    QTest::newRow("new section at the end, CRLF")
        << file(kRichFile) << QByteArray("Extra") << QByteArray("K") << QByteArray("v")
        << QByteArray(kRichFile) + "[Extra]\r\nK=v\r\n";
    QTest::newRow("new section after a last line without line break")
        << file("[S]\nA=1") << QByteArray("T") << QByteArray("K") << QByteArray("v")
        << QByteArray("[S]\nA=1\n[T]\nK=v\n");
    QTest::newRow("new key in a CR file")
        << file("[S]\rA=1\r") << QByteArray("S") << QByteArray("B") << QByteArray("2")
        << QByteArray("[S]\rA=1\rB=2\r");
    QTest::newRow("new section in a CR file without final line break")
        << file("[S]\rA=1") << QByteArray("T") << QByteArray("K") << QByteArray("v")
        << QByteArray("[S]\rA=1\r[T]\rK=v\r");
    // A file's own convention is what most of its lines use; every line a store writes uses it.
    QTest::newRow("replaced line takes the file's line break")
        << file("[S]\r\nK=1\nL=2\r\n") << QByteArray("S") << QByteArray("K") << QByteArray("3")
        << QByteArray("[S]\r\nK=3\r\nL=2\r\n");
    QTest::newRow("CR before a blank LF line stays two line breaks")
        << file("[S]\rK=1\rM=0\rL=2\n\n") << QByteArray("S") << QByteArray("L") << QByteArray("3")
        << QByteArray("[S]\rK=1\rM=0\rL=3\r\n\n");
    QTest::newRow("new key takes the most used line break, not the first")
        << file("[S]\rA=1\nB=2\nC=3\n") << QByteArray("S") << QByteArray("D") << QByteArray("4")
        << QByteArray("[S]\rA=1\nB=2\nC=3\nD=4\n");
    QTest::newRow("other lines' non-UTF-8 bytes kept")
        << file("[S]\n\xff\xfe\nK=\xc0\xaf\n\x80=\x81\n") << QByteArray("S") << QByteArray("K")
        << QByteArray("é") << QByteArray("[S]\n\xff\xfe\nK=é\n\x80=\x81\n");
    QTest::newRow("padded value quoted") << file("[S]\nK=1\n") << QByteArray("S") << QByteArray("K")
                                         << QByteArray(" a ") << QByteArray("[S]\nK=\" a \"\n");
    QTest::newRow("quoted value quoted again")
        << file("[S]\nK=1\n") << QByteArray("S") << QByteArray("K") << QByteArray("'a'")
        << QByteArray("[S]\nK=\"'a'\"\n");
    QTest::newRow("same value leaves the file as it is")
        << file("[S]\nK = v  \n") << QByteArray("s") << QByteArray("k") << QByteArray("v")
        << QByteArray("[S]\nK = v  \n");
}

void tst_Profile::storesChangingOnlyItsLine()
{
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    if (before)
        WriteWholeFile(m_path, *before);
    CProfile profile(m_path);
    QVERIFY(
        profile.WriteProfileString(section.toStdString(), key.toStdString(), value.toStdString()));
    QCOMPARE(ReadWholeFile(m_path), after);
    QCOMPARE(profile.GetProfileString(section.toStdString(), key.toStdString(), "<fallback>"),
             value.toStdString());
    // Neither the lock nor a temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"test.INI"_s});
}

void tst_Profile::removesEveryLineOfItsKey_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<QByteArray>("after");
    const auto file = [](const char* text) { return std::optional<QByteArray>(text); };

    QTest::newRow("missing file stays missing") << std::optional<QByteArray>() << QByteArray();
    QTest::newRow("missing key leaves the file as it is")
        << file("[S]\nA=1\n") << QByteArray("[S]\nA=1\n");
    QTest::newRow("only its line goes, CRLF kept")
        << file("[S]\r\nA=1\r\n k = x \r\nB=2\r\n") << QByteArray("[S]\r\nA=1\r\nB=2\r\n");
    QTest::newRow("duplicates go too, comments stay")
        << file("[S]\nK=1\n; K=note\nK=2\n") << QByteArray("[S]\n; K=note\n");
    QTest::newRow("last line without line break")
        << file("[S]\nA=1\nK=1") << QByteArray("[S]\nA=1\n");
    QTest::newRow("other sections and later copies untouched")
        << file("[T]\nK=1\n[S]\nK=2\n[S]\nK=3\n") << QByteArray("[T]\nK=1\n[S]\n[S]\nK=3\n");
    // Taking the line out would join the CR and the LF into one line break and lose a line.
    QTest::newRow("between a CR alone and a blank LF line it stays, empty, as CR LF")
        << file("[S]\nA=1\nB=2\nC\rK=1\n\n") << QByteArray("[S]\nA=1\nB=2\nC\r\r\n\n");
    QTest::newRow("between a CR alone and a blank LF line in a CR file")
        << file("[S]\rA=1\rK=1\n\n") << QByteArray("[S]\rA=1\r\r\n\n");
}

void tst_Profile::removesEveryLineOfItsKey()
{
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(QByteArray, after);
    if (before)
        WriteWholeFile(m_path, *before);
    CProfile profile(m_path);
    const CProfile::ProfileEntry entries[] = {{"K", std::nullopt}};
    QVERIFY(profile.WriteProfileEntries("s", entries));
    QCOMPARE(QFile::exists(m_path), before.has_value());
    QCOMPARE(ReadWholeFile(m_path), after);
    QCOMPARE(profile.GetProfileString("S", "K", "<none>"), "<none>");
}

// Each key as a store of its own would change it, then one replacement of the file.
void tst_Profile::storesSeveralKeysAsOneReplacement_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("plain file") << QByteArray("[S]\nA=1\nK=0\nGone=x\n")
                                << QByteArray("[S]\nA=1\nK=1\nL=2\n");
    // A CR alone before the blank line would join its LF; only the last added line needs CR LF.
    QTest::newRow("lines added before a blank LF line in a CR file")
        << QByteArray("[S]\r\n\n\r\r") << QByteArray("[S]\r\nK=1\rL=2\r\n\n\r\r");
    QTest::newRow("line added after a replaced one before a blank LF line")
        << QByteArray("[S]\rA=1\rK=0\n\n") << QByteArray("[S]\rA=1\rK=1\rL=2\r\n\n");
    QTest::newRow("removed line between added ones and a blank LF line")
        << QByteArray("[S]\rA=1\rGone=x\n\n") << QByteArray("[S]\rA=1\rK=1\rL=2\r\n\n");
}

void tst_Profile::storesSeveralKeysAsOneReplacement()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    WriteWholeFile(m_path, before);
    CProfile profile(m_path);
    const CProfile::ProfileEntry entries[] = {{"K", "1"}, {"L", "2"}, {"Gone", std::nullopt}};
    QVERIFY(profile.WriteProfileEntries("S", entries));
    QCOMPARE(ReadWholeFile(m_path), after);
    QCOMPARE(profile.GetProfileString("S", "K", "<none>"), "1");
    QCOMPARE(profile.GetProfileString("S", "L", "<none>"), "2");
    QCOMPARE(profile.GetProfileString("S", "Gone", "<none>"), "<none>");
}

void tst_Profile::storedValuesReadBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("leading tab") << QByteArray("\tx");
    QTest::newRow("double-quoted") << QByteArray("\"x\"");
    QTest::newRow("inner quotes") << QByteArray("\"a\"b\"");
    QTest::newRow("one quote") << QByteArray("'");
    QTest::newRow("syntax characters") << QByteArray("[a]=;#b=");
    QTest::newRow("Unicode") << QByteArray("Mündung — 潮");
    QTest::newRow("not UTF-8") << QByteArray("\xff\xc3");
}

void tst_Profile::storedValuesReadBackUnchanged()
{
    QFETCH(QByteArray, value);
    WriteWholeFile(m_path, "[S]\nK=old\nL=next\n");
    CProfile profile(m_path);
    QVERIFY(profile.WriteProfileString("S", "K", value.toStdString()));
    QCOMPARE(QByteArray::fromStdString(profile.GetProfileString("S", "K", "<fallback>")), value);
    QCOMPARE(profile.GetProfileString("S", "L", ""), "next");
}

void tst_Profile::refusesWhatCannotBeStored_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("value with LF") << QByteArray("S") << QByteArray("K") << QByteArray("a\n[T]");
    QTest::newRow("value with CR") << QByteArray("S") << QByteArray("K") << QByteArray("a\rb");
    QTest::newRow("section with line break")
        << QByteArray("S]\n[T") << QByteArray("K") << QByteArray("v");
    QTest::newRow("padded section") << QByteArray(" S") << QByteArray("K") << QByteArray("v");
    QTest::newRow("empty key") << QByteArray("S") << QByteArray() << QByteArray("v");
    QTest::newRow("key with equals") << QByteArray("S") << QByteArray("a=b") << QByteArray("v");
    QTest::newRow("key like a comment") << QByteArray("S") << QByteArray(";K") << QByteArray("v");
    QTest::newRow("key like a section") << QByteArray("S") << QByteArray("[T]") << QByteArray("v");
    QTest::newRow("padded key") << QByteArray("S") << QByteArray("K ") << QByteArray("v");
}

void tst_Profile::refusesWhatCannotBeStored()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    CProfile profile(m_path);
    QVERIFY(
        !profile.WriteProfileString(section.toStdString(), key.toStdString(), value.toStdString()));
    QVERIFY(!QFile::exists(m_path));

    WriteWholeFile(m_path, kRichFile);
    QVERIFY(
        !profile.WriteProfileString(section.toStdString(), key.toStdString(), value.toStdString()));
    QCOMPARE(ReadWholeFile(m_path), QByteArray(kRichFile));
}

void tst_Profile::storeKeepsPermissions()
{
    WriteWholeFile(m_path, "[S]\nK=1\n");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadUser |
                             QFileDevice::WriteUser;
    QVERIFY(QFile::setPermissions(m_path, permissions));
    CProfile profile(m_path);
    QVERIFY(profile.WriteProfileInt("S", "K", 2));
    QCOMPARE(ReadWholeFile(m_path), QByteArray("[S]\nK=2\n"));
    QCOMPARE(QFileInfo(m_path).permissions(), permissions);
}

// A fresh account has no ~/.config: its first store makes it, private as the base-directory
// rules ask, and leaves the folders that were there as they were.
void tst_Profile::storeCreatesMissingFolders()
{
    const auto mode = [](const QString& path) {
        struct stat info {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : mode_t(0);
    };
    const mode_t homeMode = mode(m_dir->path());
    const QString config = m_dir->filePath(u".config"_s);
    const QString nested = config + u"/ebbmark"_s;
    CProfile profile(nested + u"/test.INI"_s);
    QVERIFY2(profile.WriteProfileString("Ondavel", "Location", "Harbour"),
             qPrintable(profile.errorString()));
    QCOMPARE(ReadWholeFile(nested + u"/test.INI"_s), QByteArray("[Ondavel]\nLocation=Harbour\n"));
    QCOMPARE(mode(config), mode_t(0700));
    QCOMPARE(mode(nested), mode_t(0700));
    QCOMPARE(mode(m_dir->path()), homeMode);
    QCOMPARE(profile.Load().GetProfileString("Ondavel", "Location", ""), "Harbour");
}

void tst_Profile::defaultPathFollowsXdgConfigHome_data()
{
    QTest::addColumn<std::optional<QString>>("xdgConfigHome");
    QTest::addColumn<QString>("directory");
    QTest::newRow("set") << std::optional<QString>(u"/tmp/cfg"_s) << u"/tmp/cfg"_s;
    QTest::newRow("unset") << std::optional<QString>() << QDir::homePath() + u"/.config"_s;
    QTest::newRow("empty") << std::optional<QString>(u""_s) << QDir::homePath() + u"/.config"_s;
    QTest::newRow("relative, so invalid")
        << std::optional<QString>(u"cfg"_s) << QDir::homePath() + u"/.config"_s;
}

void tst_Profile::defaultPathFollowsXdgConfigHome()
{
    QFETCH(std::optional<QString>, xdgConfigHome);
    QFETCH(QString, directory);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (xdgConfigHome)
        qputenv("XDG_CONFIG_HOME", xdgConfigHome->toLocal8Bit());
    else
        qunsetenv("XDG_CONFIG_HOME");
    const QString path = DefaultProfilePath();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(path, directory + u"/tst_profile.INI"_s);
}

QTEST_GUILESS_MAIN(tst_Profile)
#include "tst_profile.moc"
