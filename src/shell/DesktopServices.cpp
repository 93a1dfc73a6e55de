/*
 * Hands the request and a handler that calls QDesktopServices to the Seam base's ask.
 */
#include "DesktopServices.h"

#include <QDesktopServices>

bool DesktopServices::openUrl(const QUrl &url)
{
    return ask({url}, [](const OpenUrlRequest &request) { return QDesktopServices::openUrl(request.url); });
}
