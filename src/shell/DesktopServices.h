#pragma once

#include "Seam.h"

#include <QUrl>

struct OpenUrlRequest {
    QUrl url;
};

// Hands web pages, e-mail addresses, files and folders to the desktop's
// own programs. Answers whether the desktop took the address.
class DesktopServices : public Seam<DesktopServices, OpenUrlRequest, bool> {
public:
    static bool openUrl(const QUrl &url);
};
