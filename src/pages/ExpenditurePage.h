#pragma once

#include "shell/Page.h"

// The Expenditure page: what the studio spends.
class ExpenditurePage : public Page {
    Q_OBJECT
public:
    explicit ExpenditurePage(const PageContext &context, QWidget *parent = nullptr);
};
