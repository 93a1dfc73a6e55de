/*
 * Builds the page of the studio's own contact details: thirteen line edits, each tied to one
 * QString member of StudioDetails. fields() pairs every edit with a pointer to its member, and
 * both the constructor and showSettings walk that list, so a new detail needs an edit and one pair
 * there. Edits store their text by read-modify-write of the whole StudioDetails, and showSettings
 * fills every edit from the stored details with that edit's signals blocked.
 */
#include "SettingsControls.h"
#include "SettingsPages.h"

#include "config/ProgramSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;
using namespace SettingsControls;

SettingsPagePhotoStudioDetails::SettingsPagePhotoStudioDetails(ProgramSettings &settings, QWidget *parent)
    : SettingsPage(u"GroupBoxPhotoStudioDetails"_s, u" Photo Studio Details: "_s, settings, parent)
{
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    // Captions go in column 0 and edits in the rest. Column 1 stretches twice as much as column 3,
    // so on the City row the city edit grows faster than the postal code edit.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    int row = 0;
    // row is captured by reference, so each call fills the next grid row and advances it; edit is
    // a reference to the member pointer, so the member itself is set.
    auto addRow = [&](const QString &text, QLineEdit *&edit, const QString &objectName, const QString &hint = {}) {
        edit = lineEdit(objectName, this, hint);
        grid->addWidget(caption(text, edit, this, hint), row, 0);
        // The edit spans columns 1 to 3, so full-width edits line up with the City and Postal Code
        // pair.
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    addRow(u"Photo Studio Name:"_s, EditPSName, u"EditPSName"_s);
    addRow(u"Company:"_s, EditPSCompany, u"EditPSCompany"_s);
    addRow(u"Contact Name:"_s, EditPSContactName, u"EditPSContactName"_s);
    addRow(u"Address:"_s, EditPSAddress, u"EditPSAddress"_s);

    EditPSCity = lineEdit(u"EditPSCity"_s, this);
    EditPSPostalCode = lineEdit(u"EditPSPostalCode"_s, this);
    grid->addWidget(caption(u"City:"_s, EditPSCity, this), row, 0);
    grid->addWidget(EditPSCity, row, 1);
    grid->addWidget(caption(u"Postal Code:"_s, EditPSPostalCode, this), row, 2, Qt::AlignRight);
    grid->addWidget(EditPSPostalCode, row, 3);
    ++row;

    addRow(u"State:"_s, EditPSState, u"EditPSState"_s);
    addRow(u"Telephone:"_s, EditPSTelephone, u"EditPSTelephone"_s);
    addRow(u"Mobile Phone:"_s, EditPSMobilePhone, u"EditPSMobilePhone"_s);
    addRow(u"Fax:"_s, EditPSFax, u"EditPSFax"_s);
    addRow(u"E-mail:"_s, EditPSEmail, u"EditPSEmail"_s);
    addRow(u"Home Page:"_s, EditPSHomePage, u"EditPSHomePage"_s);
    addRow(u"Additional Info.:"_s, EditPSAdditionalInfo, u"EditPSAdditionalInfo"_s,
           u"Additional info that will appear on the printed orders. For example company's VAT number, etc."_s);
    // The empty row after the last edit takes the spare height, keeping the rows packed at the
    // top.
    grid->setRowStretch(row, 1);

    // This loop must come after every edit is created, since fields() reads the member pointers
    // and they are null before.
    for (const auto &[edit, field] : fields()) {
        edit->setMaxLength(LongestText);
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
            // The handler copies the whole details, changes only this edit's member and stores the
            // copy, so the other members keep their stored values.
            StudioDetails details = this->settings().studioDetails();
            details.*field = text;
            this->settings().setStudioDetails(details);
        });
    }
}

QList<std::pair<QLineEdit *, QString StudioDetails::*>> SettingsPagePhotoStudioDetails::fields() const
{
    return {
        {EditPSName, &StudioDetails::Name},           {EditPSCompany, &StudioDetails::CompanyName},
        {EditPSContactName, &StudioDetails::ContactName}, {EditPSAddress, &StudioDetails::Address},
        {EditPSCity, &StudioDetails::City},           {EditPSPostalCode, &StudioDetails::PostalCode},
        {EditPSState, &StudioDetails::State},         {EditPSTelephone, &StudioDetails::Telephone},
        {EditPSMobilePhone, &StudioDetails::Mobile},  {EditPSFax, &StudioDetails::Fax},
        {EditPSEmail, &StudioDetails::Email},         {EditPSHomePage, &StudioDetails::HomePage},
        {EditPSAdditionalInfo, &StudioDetails::AdditionalInformation},
    };
}

void SettingsPagePhotoStudioDetails::showSettings()
{
    const StudioDetails &details = settings().studioDetails();
    for (const auto &[edit, field] : fields()) {
        // Each blocker covers only its own iteration's setText.
        const QSignalBlocker blocker(edit);
        edit->setText(details.*field);
    }
}
