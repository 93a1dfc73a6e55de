#pragma once

#include <QKeySequence>

class QAbstractButton;
class QWidget;

// Gives a command button one of the desktop's keys (Find, New, Save,
// Print ...). The key works while the focus is inside `scope`, a part of
// a page or the whole page: it clicks the button when the button can be
// clicked. When parts nest, the innermost part that holds the focus wins,
// so a page may give the same key to the commands of its order and of its
// order lines. A focused editor that uses the key itself (Delete in a text
// box) keeps it. The button's hint names the key.
void AssignCommandKey(QAbstractButton *button, QKeySequence::StandardKey key, QWidget *scope);

// The hint with the key, as menus and tool tips show it: "Search (Ctrl+F)".
QString HintWithKey(const QString &hint, const QKeySequence &keys);
