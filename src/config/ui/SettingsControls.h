#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The controls of the settings pages, made alike: named, with their hint,
// and each input with its caption label as buddy (what a screen reader
// names it by).
namespace SettingsControls {

// What a text column of the database holds.
inline constexpr int LongestText = 255;

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent, const QString &hint = QString());
QLabel *wrappingText(const QString &text, QWidget *parent);
QLineEdit *lineEdit(const QString &objectName, QWidget *parent, const QString &hint = QString());
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent, const QString &hint = QString());
QSpinBox *spinEdit(const QString &objectName, QWidget *parent, int minimum, int maximum, int step);
QComboBox *editableList(const QString &objectName, QWidget *parent);

} // namespace SettingsControls
