/*
 * Keeps one window-wide shortcut per key sequence per window, each holding a list of
 * scope-and-button targets. When the key fires, the visible scope that holds the focus wins, and
 * the innermost one wins when scopes nest. Its button is clicked only if it is visible and
 * enabled. Targets use guarded pointers, so deleted buttons or scopes are skipped.
 */
#include "CommandKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QShortcut>

namespace {

// One key within one window: the buttons it may click, each with the part
// of the window where it applies.
class CommandKey : public QShortcut {
public:
    CommandKey(const QKeySequence &keys, QWidget *window)
        : QShortcut(keys, window)
    {
        // Fires wherever the focus is in the window; chosenButton then narrows it to a scope.
        setContext(Qt::WindowShortcut);
        connect(this, &QShortcut::activated, this, &CommandKey::clickChosenButton);
    }

    void add(QAbstractButton *button, QWidget *scope) { m_targets.append({scope, button}); }

private:
    struct Target {
        QPointer<QWidget> scope;
        QPointer<QAbstractButton> button;
    };

    void clickChosenButton()
    {
        QAbstractButton *button = chosenButton(QApplication::focusWidget());
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }

    // The button of the innermost visible part that holds the focus.
    QAbstractButton *chosenButton(const QWidget *focus) const
    {
        const Target *chosen = nullptr;
        for (const Target &target : m_targets) {
            if (!target.scope || !target.button || !target.scope->isVisible() || !holds(target.scope, focus))
                continue;
            // Scopes that hold the focus all lie on the focus widget's ancestor chain, so
            // replacing the chosen target with a descendant keeps the deepest one. For example, if
            // a page and its order-lines part both hold the focus, the order-lines button wins.
            // With equal scopes, the first one added stays.
            if (!chosen || chosen->scope->isAncestorOf(target.scope))
                chosen = &target;
        }
        return chosen ? chosen->button.data() : nullptr;
    }

    static bool holds(const QWidget *scope, const QWidget *focus)
    {
        return focus && (scope == focus || scope->isAncestorOf(focus));
    }

    QList<Target> m_targets;
};

CommandKey *commandKeyOf(QWidget *window, const QKeySequence &keys)
{
    // Reuses the window's existing key, so a second button with the same key joins its targets
    // instead of creating a clashing shortcut.
    for (CommandKey *key : window->findChildren<CommandKey *>(Qt::FindDirectChildrenOnly)) {
        if (key->key() == keys)
            return key;
    }
    return new CommandKey(keys, window);
}

} // namespace

QString HintWithKey(const QString &hint, const QKeySequence &keys)
{
    return hint + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')';
}

void AssignCommandKey(QAbstractButton *button, QKeySequence::StandardKey key, QWidget *scope)
{
    const QKeySequence keys(key);
    // A standard key the platform does not map gives an empty sequence; nothing is assigned and
    // the hint stays unchanged.
    if (keys.isEmpty())
        return;
    commandKeyOf(scope->window(), keys)->add(button, scope);
    button->setToolTip(HintWithKey(button->toolTip(), keys));
}
