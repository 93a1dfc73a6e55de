#pragma once

#include <QString>
#include <QStringList>

// Content categories are the folders directly inside an order's folder
// (data folder / order ID / category / file). This file holds the rules
// for a category's folder name and the place where the Add Category dialog
// keeps its name suggestions.

enum class CategoryNameProblem {
    None,
    Empty,       // nothing typed
    OnlyDots,    // ".", ".." or any name made only of dots and blanks
    TooLong,     // more than a file system allows for one name (255 bytes)
};

struct CategoryNameCheck {
    QString Name;      // as typed
    QString Converted; // MakeValidFileName(Name): the folder's name
    CategoryNameProblem Problem = CategoryNameProblem::None;

    // The conversion changed the name: the user confirms the converted one.
    bool Changed() const { return Converted != Name; }
    bool Usable() const { return Problem == CategoryNameProblem::None; }
};

// Converts the typed name to a folder name and says whether it may be used.
// A name made only of dots or blanks would address the order folder or the
// data folder itself ("." and ".."), or a folder that the file manager hides;
// it is never usable.
CategoryNameCheck CheckContentCategoryName(const QString &Name);

// The text the dialog shows for an unusable name; empty for a usable one.
QString CategoryNameProblemText(const CategoryNameCheck &Check);

// The question asked when the conversion changed the name.
QString CategoryNameConvertedQuestion(const CategoryNameCheck &Check);

// Name suggestions of the Add Category dialog, kept by the database layer
// (table ContentCategories). The suggestions are a convenience: creating
// the category folder never depends on them.
class ContentCategorySuggestions {
public:
    virtual ~ContentCategorySuggestions() = default;
    // The stored names in display order; may throw on a database error.
    virtual QStringList Categories() = 0;
    // Stores a name; may throw on a database error.
    virtual void AddCategory(const QString &Name) = 0;
};

// The dialog's items: the stored names, or Current when there are none or
// they cannot be read.
QStringList LoadCategorySuggestions(ContentCategorySuggestions *Suggestions, const QStringList &Current);

// Stores Name unless Known already holds it (ignoring case). Any failure is
// swallowed: false then, and the caller goes on to create the folder.
bool RememberCategorySuggestion(ContentCategorySuggestions *Suggestions, const QString &Name,
                                const QStringList &Known);
