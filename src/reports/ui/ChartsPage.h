#pragma once

#include "shell/Page.h"

// The Charts page: sales and expenditures day by day.
class ChartsPage : public Page {
    Q_OBJECT
public:
    explicit ChartsPage(const PageContext &context, QWidget *parent = nullptr);
};
