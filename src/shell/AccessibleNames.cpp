/*
 * Installs one application-wide event filter that, when a combo box is polished, copies the combo
 * box's accessible name onto its drop-down list view.
 */
#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

class ComboBoxListNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before its first showing, when its buddy label is known.
        if (event->type() == QEvent::Polish) {
            if (auto *combo = qobject_cast<QComboBox *>(watched))
                nameListOf(combo);
        }
        // Returns false, so every event still reaches its own target.
        return false;
    }

private:
    static void nameListOf(QComboBox *combo)
    {
        QAbstractItemView *list = combo->view();
        // A list that already has a name keeps it.
        if (!list || !list->accessibleName().isEmpty())
            return;
        if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(combo))
            list->setAccessibleName(accessible->text(QAccessible::Name).trimmed());
    }
};

} // namespace

void NameComboBoxListsAfterTheirBoxes()
{
    static ComboBoxListNamer *namer = nullptr;
    // Without an application nothing is installed, and a later call may try again. The filter is
    // parented to the application and lives as long as it does.
    if (namer || !qApp)
        return;
    namer = new ComboBoxListNamer(qApp);
    qApp->installEventFilter(namer);
}
