#pragma once

#include "shell/Page.h"

// The Orders page: orders and their priced lines.
class OrdersPage : public Page {
    Q_OBJECT
public:
    explicit OrdersPage(const PageContext &context, QWidget *parent = nullptr);

    // The order selected in the page's list, if any.
    std::optional<qint32> selectedOrderId() const { return std::nullopt; }
};
