#pragma once

#include <QString>

enum class SuccessNoticeKind { Add, Update };

// Where the success notice's two switches live (the settings dialog's
// CheckBoxNoticeSuccesAddDB and CheckBoxNoticeSuccesUpdateDB). The settings
// dialog registers itself at start.
class SuccessNoticeSwitches {
public:
    virtual ~SuccessNoticeSwitches() = default;
    virtual bool isNoticeEnabled(SuccessNoticeKind kind) const = 0;
    // Turns the notice of this kind off and saves the settings.
    virtual void switchNoticeOffAndSave(SuccessNoticeKind kind) = 0;
};

void setSuccessNoticeSwitches(SuccessNoticeSwitches *switches);

// Shows the success notice ("Information") after a record was added or
// changed, when that kind of notice is switched on.
void ShowSuccessNotice(SuccessNoticeKind kind, const QString &text);
