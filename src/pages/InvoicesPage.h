#pragma once

#include "shell/Page.h"

// The Invoices page: issued invoices and their cancellations.
class InvoicesPage : public Page {
    Q_OBJECT
public:
    explicit InvoicesPage(const PageContext &context, QWidget *parent = nullptr);
};
