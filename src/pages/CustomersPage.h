#pragma once

#include "shell/Page.h"

// The Customers page: the studio's customers, searched, added, changed and deleted.
class CustomersPage : public Page {
    Q_OBJECT
public:
    explicit CustomersPage(const PageContext &context, QWidget *parent = nullptr);

    // The customer selected in the page's list, if any.
    std::optional<qint32> selectedCustomerId() const { return std::nullopt; }
};
