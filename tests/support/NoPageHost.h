#pragma once

#include "shell/Page.h"

#include <optional>

// The host of a page shown on its own: no other pages, nothing selected.
class NoPageHost final : public PageHost {
public:
    ~NoPageHost() = default;
    void showPage(PageId) override {}
    std::optional<qint32> selectedCustomerId() const override { return std::nullopt; }
    std::optional<qint32> selectedOrderId() const override { return std::nullopt; }
};
