/*
 * Turns the customer's e-mail and home page texts into addresses to open: the mail address is
 * built from encoded parts, and the web address is completed and kept only for http or https with
 * a host.
 */
#include "CustomerLinks.h"

using namespace Qt::Literals::StringLiterals;

QUrl CustomerMailUrl(const QString &email, const QString &studioName)
{
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(email.trimmed(), "@") + "?subject="
        + QUrl::toPercentEncoding(studioName);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

std::optional<QUrl> CustomerHomePageUrl(const QString &homePage)
{
    const QString typed = homePage.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const QUrl url = QUrl::fromUserInput(typed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return std::nullopt;
    return url;
}
