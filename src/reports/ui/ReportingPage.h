#pragma once

#include "shell/Page.h"

// The Reporting page: ordered and bought items summed over an interval.
class ReportingPage : public Page {
    Q_OBJECT
public:
    explicit ReportingPage(const PageContext &context, QWidget *parent = nullptr);
};
