#include "app/dialogs/outsidetext.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

QLabel* NewOutsideTextLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ShowPlainTextIn(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
}

QString OutsideTextToolTip(const QString& text)
{
    // Tooltips have no text format of their own: Qt guesses with Qt::mightBeRichText. The
    // status indicator's tooltip may also go over D-Bus to a desktop that shows it as plain
    // text, so a text that the guess leaves plain is kept as it is. Preformatted, the lines
    // break where a plain tooltip breaks them.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString OutsideTextTitle(const QString& text)
{
    QString title = text;
    // Qt shows "[*][*]" as "[*]".
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
