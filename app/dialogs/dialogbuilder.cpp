#include "app/dialogs/dialogbuilder.h"

#include "app/dialogs/messagebox.h"

#include "res/dialogs.h"
#include "res/icons.h"
#include "res/resource.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace
{

struct DialogColors {
    QColor background;
    QColor text;
};

std::optional<DialogColors> dialogColors;

constexpr char controlIdProperty[] = "controlId";
constexpr int kIconSize = 32;

bool HasStyle(const DialogControl& control, std::uint32_t bits)
{
    return (control.style & bits) == bits;
}

bool IsIcon(const DialogControl& control)
{
    return control.controlClass == ControlClass::Static && (control.style & SS_TYPEMASK) == SS_ICON;
}

int MulDivRounded(int value, int numerator, int denominator)
{
    return (value * numerator + denominator / 2) / denominator;
}

// No text in the dialogs carries a mnemonic, so Alt with a letter chooses nothing; the old
// dialog manager only beeped. Ctrl+Alt is left alone: some layouts type with it (AltGr).
bool IsUnmatchedMnemonic(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
           !event.text().isEmpty() && event.text().front().isPrint();
}

// An edit field that does not type an unmatched Alt+letter into itself.
class DialogEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (IsUnmatchedMnemonic(*event)) {
            MessageBeep(MB_OK);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// A radio button's round indicator is drawn in the Base role and its dot in Text. On the
// fixed grey they take the grey's own pair, so that a dark desktop's dark disc does not make
// an unchecked button look checked.
void ApplyIndicatorColors(QAbstractButton& radio)
{
    if (!dialogColors) {
        return;
    }
    const QPalette shades(dialogColors->background);
    QPalette palette = radio.palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Text}) {
        palette.setColor(role, shades.color(QPalette::Active, role));
    }
    radio.setPalette(palette);
}

QWidget* CreateStatic(const DialogControl& control, QWidget* client)
{
    auto* label = new QLabel(client);
    if (IsIcon(control)) {
        if (const char* const* xpm = LoadIconXpm(control.icon)) {
            label->setPixmap(QPixmap(xpm));
        }
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(control.text.data(), qsizetype(control.text.size())));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
    }
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QWidget* CreateButton(const DialogControl& control, QWidget* client, DialogWindow* dialog)
{
    const QString text = QString::fromUtf8(control.text.data(), qsizetype(control.text.size()));
    QAbstractButton* button = nullptr;
    if ((control.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        // Exclusive only with the buttons of its own group (below).
        button = new QRadioButton(text, client);
        ApplyIndicatorColors(*button);
    } else {
        auto* push = new QPushButton(text, client);
        push->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        button = push;
    }
    const int id = control.id;
    QObject::connect(button, &QAbstractButton::clicked, dialog,
                     [dialog, id] { emit dialog->command(id); });
    return button;
}

QWidget* CreateControl(const DialogControl& control, QWidget* client, DialogWindow* dialog)
{
    switch (control.controlClass) {
    case ControlClass::Edit: {
        auto* edit = new DialogEdit(client);
        edit->setFrame(HasStyle(control, WS_BORDER));
        return edit;
    }
    case ControlClass::Button:
        return CreateButton(control, client, dialog);
    case ControlClass::Static:
        return CreateStatic(control, client);
    }
    return nullptr;
}

// Radio buttons of one group (from a WS_GROUP control up to the next) exclude each other,
// and the arrow keys move between them only. A radio button alone in its group is left to
// the dialog's own handlers: it neither clears nor is cleared by another, and the arrow keys
// keep the focus on it.
void GroupRadioButtons(const DialogTemplate& dialogTemplate, const std::vector<QWidget*>& widgets,
                       DialogWindow* dialog)
{
    std::vector<QRadioButton*> group;
    auto closeGroup = [&] {
        if (!group.empty()) {
            auto* buttons = new QButtonGroup(dialog);
            buttons->setExclusive(group.size() > 1);
            for (QRadioButton* radio : group) {
                buttons->addButton(radio);
            }
        }
        group.clear();
    };
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (HasStyle(dialogTemplate.controls[i], WS_GROUP)) {
            closeGroup();
        }
        if (auto* radio = qobject_cast<QRadioButton*>(widgets[i])) {
            group.push_back(radio);
        }
    }
    closeGroup();
}

// Our font's capitals run wider against its average than the template's font did, so a
// heading such as "SET HIGH TIDE" would wrap; a static text may grow to the right as far as
// the client area allows to stay on one line.
void WidenToText(QRect& rect, const QWidget& label, int clientWidth)
{
    const int textWidth = label.sizeHint().width();
    if (textWidth > rect.width()) {
        rect.setWidth(std::min(textWidth, clientWidth - rect.x()));
    }
}

// A screen reader names an edit field after the static text in front of it: the nearest one
// on its row that ends where the field begins or before.
void LabelEditFields(const DialogTemplate& dialogTemplate, const std::vector<QWidget*>& widgets)
{
    const std::span<const DialogControl> controls = dialogTemplate.controls;
    for (std::size_t field = 0; field < controls.size(); ++field) {
        if (controls[field].controlClass != ControlClass::Edit) {
            continue;
        }
        const DialogRect& fieldRect = controls[field].rect;
        QLabel* label = nullptr;
        int labelRight = 0;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const DialogControl& control = controls[i];
            if (control.controlClass != ControlClass::Static || IsIcon(control)) {
                continue;
            }
            const DialogRect& rect = control.rect;
            const int right = rect.x + rect.cx;
            const bool onRow =
                rect.y < fieldRect.y + fieldRect.cy && fieldRect.y < rect.y + rect.cy;
            if (onRow && right <= fieldRect.x && (!label || right > labelRight)) {
                label = qobject_cast<QLabel*>(widgets[i]);
                labelRight = right;
            }
        }
        if (label) {
            label->setBuddy(widgets[field]);
        }
    }
}

// The caption names the dialog; a dialog without a title bar shows its caption as its first
// static text instead, the heading.
QString AccessibleNameOf(const DialogTemplate& dialogTemplate)
{
    if (!dialogTemplate.caption.empty()) {
        return QString::fromUtf8(dialogTemplate.caption);
    }
    for (const DialogControl& control : dialogTemplate.controls) {
        if (control.controlClass == ControlClass::Static && !IsIcon(control)) {
            return QString::fromUtf8(control.text);
        }
    }
    return {};
}

Qt::FocusPolicy FocusPolicyOf(const DialogControl& control)
{
    if (control.controlClass == ControlClass::Static) {
        return Qt::NoFocus;
    }
    return HasStyle(control, WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus;
}

QPoint OwnerOrigin(QWidget* owner)
{
    if (owner) {
        return owner->mapToGlobal(QPoint(0, 0));
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().topLeft() : QPoint(0, 0);
}

} // namespace

void SetDialogBkColor(QColor background, QColor text)
{
    dialogColors = DialogColors{background, text};
}

void ApplyDialogColors(QWidget& dialog)
{
    if (!dialogColors) {
        return;
    }
    // Base and Text, the edit fields' colours, stay as the desktop has them (the radio
    // buttons' indicators aside, see ApplyIndicatorColors). Buttons and
    // borders take the background's shades, so that a dark desktop does not put its dark
    // buttons on the grey.
    const QPalette shades(dialogColors->background);
    QPalette palette = dialog.palette();
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid,
          QPalette::Dark, QPalette::Shadow}) {
        palette.setColor(role, shades.color(QPalette::Active, role));
    }
    palette.setColor(QPalette::WindowText, dialogColors->text);
    palette.setColor(QPalette::ButtonText, dialogColors->text);
    dialog.setPalette(palette);
}

QRect DialogBaseUnits::ToPixels(const DialogRect& rect) const
{
    return QRect(MulDivRounded(rect.x, cx, 4), MulDivRounded(rect.y, cy, 8),
                 MulDivRounded(rect.cx, cx, 4), MulDivRounded(rect.cy, cy, 8));
}

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    // The average width is taken over the Latin letters, as the old dialog manager did.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QWidget* DialogWindow::Control(int id) const
{
    if (id == IDC_STATIC) {
        return nullptr;
    }
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->property(controlIdProperty) == id) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* DialogWindow::FirstTabStop() const
{
    for (QWidget* widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
            return widget;
        }
    }
    return nullptr;
}

void DialogWindow::reject()
{
    emit command(IDCANCEL);
}

std::unique_ptr<DialogWindow> BuildDialog(const DialogTemplate& dialogTemplate, QWidget* owner)
{
    auto dialog = std::make_unique<DialogWindow>(owner ? owner->window() : nullptr);
    if (owner) {
        // Modal to the window it belongs to, not to the whole program: the status indicator,
        // a window of its own, must still take the click that brings a minimised window back.
        dialog->setWindowModality(Qt::WindowModal);
    }
    ApplyDialogColors(*dialog);
    dialog->setWindowTitle(
        QString::fromUtf8(dialogTemplate.caption.data(), qsizetype(dialogTemplate.caption.size())));

    // The template's "MS Sans Serif" does not exist here. The desktop's own font at its own
    // size keeps the texts readable next to the rest of the desktop, and since every place
    // and size is in units of that font, the arrangement stays the template's.
    const DialogBaseUnits units = BaseUnitsOf(dialog->font());
    const QRect frame = units.ToPixels(dialogTemplate.rect);

    QWidget* client = dialog.get();
    int border = 0;
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    } else {
        // Without a title bar the window manager draws no border: the dialog draws its own
        // thick one, and cannot be moved.
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        auto* borderFrame = new QFrame(dialog.get());
        borderFrame->setFrameStyle(QFrame::Box | QFrame::Raised);
        borderFrame->setLineWidth(1);
        borderFrame->setMidLineWidth(2);
        border = borderFrame->frameWidth();
        borderFrame->setGeometry(0, 0, frame.width() + 2 * border, frame.height() + 2 * border);
        client = new QWidget(borderFrame);
        client->setGeometry(border, border, frame.width(), frame.height());
    }
    dialog->setFixedSize(frame.width() + 2 * border, frame.height() + 2 * border);
    dialog->move(OwnerOrigin(owner) + frame.topLeft());

    std::vector<QWidget*> widgets;
    QWidget* previousTabStop = nullptr;
    for (const DialogControl& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, client, dialog.get());
        widget->setProperty(controlIdProperty, control.id);
        widget->setFocusPolicy(FocusPolicyOf(control));
        QRect rect = units.ToPixels(control.rect);
        if (IsIcon(control)) {
            rect.setSize(QSize(kIconSize, kIconSize)); // an icon keeps its own size
        } else if (control.controlClass == ControlClass::Static) {
            WidenToText(rect, *widget, frame.width());
        }
        widget->setGeometry(rect);
        widget->setVisible(HasStyle(control, WS_VISIBLE));
        if (HasStyle(control, WS_TABSTOP)) {
            if (previousTabStop) {
                QWidget::setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        }
        widgets.push_back(widget);
    }
    GroupRadioButtons(dialogTemplate, widgets, dialog.get());
    LabelEditFields(dialogTemplate, widgets);
    dialog->setAccessibleName(AccessibleNameOf(dialogTemplate));
    return dialog;
}
