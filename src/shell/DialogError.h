#pragma once

#include <QString>

// The shared error dialog ("Error Occured"): shows `text` modally; the
// "Do not show this massage again" box is hidden for this showing when
// `hideCheckBox` is true. Created on first use and kept.
void ShowErrorDialog(const QString &text, bool hideCheckBox);
