#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

struct DialogRect;
struct DialogTemplate;
class QFont;

// Start-up's dialog colouring: from then on every dialog and message box is drawn on
// `background` with `text` for itself, its static texts and its buttons; edit fields keep
// the window colours. Before the call dialogs keep the desktop's colours.
void SetDialogBkColor(QColor background, QColor text);
// Gives a dialog or message box the colouring chosen by SetDialogBkColor, if any.
void ApplyDialogColors(QWidget& dialog);

// The help context F1 asks for while a dialog or message box is active, held as a property
// of its window (res/helpcontexts.h numbers them).
inline constexpr char kHelpContextProperty[] = "helpContext";

// Dialog units of a font: a quarter of its average character width across, an eighth of
// its height down.
struct DialogBaseUnits {
    int cx;
    int cy;

    QRect ToPixels(const DialogRect& rect) const;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A dialog built from a template. Every button click, and Escape or closing the window as
// IDCANCEL, comes out as command(id); nothing closes the dialog but done().
class DialogWindow : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    // The control with id, nullptr if there is none (or it is a static text of id -1).
    QWidget* Control(int id) const;
    // The first control that Tab reaches.
    QWidget* FirstTabStop() const;

    void reject() override;

signals:
    void command(int id);
};

// Builds the dialog of a template, placed and sized in the dialog units of the application's
// font, relative to owner's top-left corner (the screen's when owner is null).
std::unique_ptr<DialogWindow> BuildDialog(const DialogTemplate& dialogTemplate, QWidget* owner);
