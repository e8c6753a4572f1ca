#include "app/dialogs/preferencesdialog.h"

#include "app/dialogs/alertsgroups.h"
#include "app/dialogs/clockgroup.h"
#include "app/dialogs/dialog.h"
#include "app/dialogs/dialogbuilder.h"

#include "res/helpcontexts.h"
#include "res/resource.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <vector>

namespace
{

template <class Group> PreferencesGroup* makeGroup(QWidget* parent)
{
    return new Group(parent);
}

// The dialog's groups, top to bottom; a new concern adds its group here.
using GroupFactory = PreferencesGroup* (*)(QWidget* parent);
constexpr GroupFactory kGroups[] = {&makeGroup<ClockGroup>, &makeGroup<AlertsGroup>,
                                    &makeGroup<StatusAreaGroup>};

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* pParent) : m_parent(pParent) {}

int PreferencesDialog::DoModal()
{
    QWidget* owner = m_parent ? m_parent : DialogOwner();
    QDialog dialog(owner ? owner->window() : nullptr);
    if (owner) {
        // As the entry dialogs: modal to its window only, so the status indicator still works.
        dialog.setWindowModality(Qt::WindowModal);
    }
    ApplyDialogColors(dialog);
    dialog.setWindowTitle(QObject::tr("Preferences"));
    dialog.setProperty(kHelpContextProperty, kHelpContextResource + IDD_PREFERENCES);

    auto* layout = new QVBoxLayout(&dialog);
    std::vector<PreferencesGroup*> groups;
    for (const GroupFactory makeGroup : kGroups) {
        PreferencesGroup* group = makeGroup(&dialog);
        group->Show(m_preferences);
        layout->addWidget(group);
        groups.push_back(group);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (dialog.exec() != QDialog::Accepted) {
        return IDCANCEL;
    }
    for (const PreferencesGroup* group : groups) {
        group->Store(m_preferences);
    }
    return IDOK;
}
