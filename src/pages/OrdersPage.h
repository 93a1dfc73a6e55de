#pragma once

#include "shell/Page.h"

// The Orders page: orders and their priced lines.
class OrdersPage : public Page {
    Q_OBJECT
public:
    explicit OrdersPage(const PageContext &context, QWidget *parent = nullptr);
};
