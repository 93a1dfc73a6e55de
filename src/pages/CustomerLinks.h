#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address "Write..." opens: "mailto:" + the e-mail address +
// "?subject=" + the studio's name, each percent-encoded, so that an "&",
// "#" or "?" in the name stays in the subject and one in the address
// cannot add further header fields.
QUrl CustomerMailUrl(const QString &email, const QString &studioName);

// The web address "Visit..." opens for the home page text: completed as a
// browser completes a typed address ("example.com" gives
// "http://example.com"); nothing when the text is empty or names anything
// but an http or https address with a host (a file, a program, a mail).
std::optional<QUrl> CustomerHomePageUrl(const QString &homePage);
