#pragma once

#include "content/ContentCategories.h"
#include "db/DatabaseAccess.h"

class ProgramSettings;

// The name suggestions of the Add Category dialog: the table
// ContentCategories, read in name order and added to one name at a time.
// Errors arrive as DatabaseError; the dialog ignores them, so that a
// database that is down never keeps a category folder from being made.
class ContentCategoriesStore : public ContentCategorySuggestions {
public:
    explicit ContentCategoriesStore(const ProgramSettings &settings,
                                    EmbeddedServer &server = EmbeddedServer::shared());

    // "SELECT * FROM ContentCategories ORDER BY Category".
    QStringList Categories() override;
    // DatabaseAddCategory: stores Name as typed.
    void AddCategory(const QString &Name) override;

private:
    DatabaseHolder m_holder;
};
