#pragma once

#include "reports/PrintingLanguage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class ReportEngine;

// The studio's details as printed on orders, invoices and reports: one row
// of the PhotoStudioDetails table.
struct PrintoutStudioDetails {
    QString Name;
    QString CompanyName;
    QString ContactName;
    QString Address;
    QString City;
    QString PostalCode;
    QString State;
    QString Telephone;
    QString Mobile;
    QString Fax;
    QString Email;
    QString HomePage;
    QString AdditionalInformation;
    QString OrderPrintNote;
    QString InvoiceNumberPrefix;
};

// The studio's logo: one row of the PhotoStudioLogo table (no row: both
// empty).
struct PrintoutStudioLogo {
    QByteArray Picture;
    QString MIMEType; // "image/jpeg", "image/bitmap", "image/png", "image/gif" or empty
};

// The logo as a picture. The MIME type's format is tried first; when it is
// empty, unknown or wrong, the format is told from the bytes. Bytes that do
// not decode, or decode to an empty picture, give a null image: no logo.
QImage DecodeStudioLogo(const PrintoutStudioLogo &logo);

// An address line: with the Hungarian language code postal code, city,
// address and state, otherwise address, city, postal code and state; one
// blank between each two, also around an empty field.
QString PrintoutAddressLine(PrintingLanguageCode code, const QString &address, const QString &city,
                            const QString &postalCode, const QString &state);

// The left and right ends of the printouts' rules, and the box that the logo
// is fitted into (at the left end, just below the header's first line top).
inline constexpr double RuleLeft = 0.4;
inline constexpr double RuleRight = 8.0;
inline constexpr double LogoBoxSize = 1.2;
// Where the studio's text starts when there is a logo.
inline constexpr double StudioTextWithLogo = 1.75;

// A horizontal line from RuleLeft to RuleRight 0.05 inch above the current
// baseline, then a new line.
void DrawRule(ReportEngine &engine);

// The studio header from the current line down: the logo (when `logo` is not
// null) scaled into a LogoBoxSize square at the left, the studio's name,
// company, address line, telephone, fax, mobile, home page and e-mail lines
// with their labels, and the additional information; then a rule below the
// text and the logo.
void PrintStudioHeader(ReportEngine &engine, const PrintoutStudioDetails &studio, const QImage &logo,
                       const PrintingLanguage &language);
