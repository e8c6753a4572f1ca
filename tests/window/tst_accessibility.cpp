#include "windowtest.h"

#include <QAccessible>
#include <QAccessibleInterface>

using namespace windowtest;

namespace
{

// An edit field and the static text that should name it.
struct LabelledField {
    int id;
    QString label;
};

QString Name(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QAccessibleInterface* Interface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

Q_DECLARE_METATYPE(QList<LabelledField>)

// What a screen reader is told of the window and its dialogs, read through the same
// accessibility interface that the desktop's bridge reads.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowAndView();
    void dialogs_data();
    void dialogs();

private:
    Session m_session;
    std::unique_ptr<ModalAnswers> m_modals;
};

void TestAccessibility::init()
{
    m_session.Begin(m_modals);
    m_session.WriteSettings("[Ondavel]\nLocation=Harbour\nDate=6/1/95\nTime=6:00\nAMPM=0\n");
    Session::Start();
}

void TestAccessibility::cleanup()
{
    Session::End(m_modals);
}

void TestAccessibility::mainWindowAndView()
{
    QAccessibleInterface* frame = Interface(Frame());
    QVERIFY(frame);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(Name(frame), QStringLiteral("Riva Zezev"));

    QAccessibleInterface* view = Interface(Frame()->GetActiveView());
    QVERIFY(view);
    QTRY_COMPARE(Name(view), QStringLiteral("HARBOUR"));
    QCOMPARE(view->text(QAccessible::Description),
             QStringLiteral("High tide 6:25 PM, low tide 12:13 PM, falling"));
    QCOMPARE(view->parent(), frame);
}

void TestAccessibility::dialogs_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<LabelledField>>("fields");
    QTest::addColumn<bool>("amPm");

    QTest::newRow("Set High Tide")
        << ID_SET_HIGH_TIDE << "SET HIGH TIDE"
        << QList<LabelledField>{{IDC_PLACE, "Place:"}, {IDC_DATE, "Date:"}, {IDC_TIME, "Time:"}}
        << true;
    QTest::newRow("Predict Tide") << ID_PREDICT << "PREDICT TIDE"
                                  << QList<LabelledField>{{IDC_DATE, "Date:"}, {IDC_TIME, "Time:"}}
                                  << true;
    QTest::newRow("About") << ID_APP_ABOUT << "About Ondavel" << QList<LabelledField>{} << false;
}

void TestAccessibility::dialogs()
{
    QFETCH(int, command);
    QFETCH(QString, name);
    QFETCH(QList<LabelledField>, fields);
    QFETCH(bool, amPm);

    QAccessible::Role dialogRole = QAccessible::NoRole;
    QString dialogName;
    QStringList fieldsSeen; // role, name and the label that a Label relation points to
    QStringList radiosSeen; // role, name and checked state
    m_modals->Expect([&](QWidget* window) {
        QAccessibleInterface* dialog = Interface(window);
        dialogRole = dialog->role();
        dialogName = Name(dialog);
        for (const LabelledField& field : fields) {
            QAccessibleInterface* edit = Interface(Edit(window, field.id));
            const auto labels = edit->relations(QAccessible::Label);
            QStringList labelNames;
            for (const auto& [label, relation] : labels) {
                labelNames << Name(label);
                // The label names the field back.
                const auto labelled = label->relations(QAccessible::Labelled);
                if (labelled.size() != 1 || labelled.first().first != edit) {
                    labelNames << QStringLiteral("<labels something else>");
                }
            }
            fieldsSeen << QStringLiteral("%1 %2 [%3]")
                              .arg(int(edit->role()))
                              .arg(Name(edit), labelNames.join(','));
        }
        if (amPm) {
            for (int id : {IDC_AM, IDC_PM}) {
                QAccessibleInterface* radio = Interface(Button(window, id));
                radiosSeen << QStringLiteral("%1 %2 %3")
                                  .arg(int(radio->role()))
                                  .arg(Name(radio))
                                  .arg(radio->state().checked ? "checked" : "unchecked");
            }
        }
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    });
    Frame()->OnCommand(command);
    QTRY_COMPARE(m_modals->Pending(), qsizetype(0));

    QCOMPARE(dialogRole, QAccessible::Dialog);
    QCOMPARE(dialogName, name);
    QStringList fieldsExpected;
    for (const LabelledField& field : fields) {
        fieldsExpected
            << QStringLiteral("%1 %2 [%2]").arg(int(QAccessible::EditableText)).arg(field.label);
    }
    QCOMPARE(fieldsSeen, fieldsExpected);
    if (amPm) {
        const int radio = int(QAccessible::RadioButton);
        const QStringList radiosExpected = {QStringLiteral("%1 AM checked").arg(radio),
                                            QStringLiteral("%1 PM unchecked").arg(radio)};
        QCOMPARE(radiosSeen, radiosExpected);
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
