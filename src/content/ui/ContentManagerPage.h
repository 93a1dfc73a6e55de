#pragma once

#include "shell/Page.h"

// The Order Content Manager page: the photo and video files of the selected order.
class ContentManagerPage : public Page {
    Q_OBJECT
public:
    explicit ContentManagerPage(const PageContext &context, QWidget *parent = nullptr);
};
