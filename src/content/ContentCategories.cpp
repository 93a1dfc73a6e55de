/*
 * Turns a typed category name into a folder name and names the first reason it cannot be used,
 * builds the dialog's texts from that result, and reads and stores suggestions through a
 * ContentCategorySuggestions object, turning each of its failures into a fallback.
 */
#include "content/ContentCategories.h"

#include "content/FilesProcess.h"

#include <QFile>

namespace {

// Counted in bytes of the file system encoding, not in characters, so 200 characters of two bytes
// each are too long.
constexpr qsizetype MaximumNameBytes = 255;

bool OnlyDotsAndBlanks(const QString &Name)
{
    for (const QChar c : Name) {
        if (c != u'.' && !c.isSpace())
            return false;
    }
    return true;
}

} // namespace

CategoryNameCheck CheckContentCategoryName(const QString &Name)
{
    CategoryNameCheck check;
    check.Name = Name;
    check.Converted = MakeValidFileName(Name);
    // The checks look at the converted name, which becomes the folder's name, and only the first
    // match is kept: an empty result is Empty, not OnlyDots.
    if (check.Converted.isEmpty())
        check.Problem = CategoryNameProblem::Empty;
    else if (OnlyDotsAndBlanks(check.Converted))
        check.Problem = CategoryNameProblem::OnlyDots;
    else if (QFile::encodeName(check.Converted).size() > MaximumNameBytes)
        check.Problem = CategoryNameProblem::TooLong;
    return check;
}

QString CategoryNameProblemText(const CategoryNameCheck &Check)
{
    switch (Check.Problem) {
    case CategoryNameProblem::None:
        return {};
    case CategoryNameProblem::Empty:
        return QStringLiteral("Please type a category name!");
    case CategoryNameProblem::OnlyDots:
        return QStringLiteral("A category name must hold other characters than dots and blanks: ") + Check.Name;
    case CategoryNameProblem::TooLong:
        return QStringLiteral("The category name is too long for a folder name.");
    }
    return {};
}

QString CategoryNameConvertedQuestion(const CategoryNameCheck &Check)
{
    return QStringLiteral("Category file name is invalid. Converted to: ") + Check.Converted
           + QStringLiteral("\r\nDo you accept it?");
}

QStringList LoadCategorySuggestions(ContentCategorySuggestions *Suggestions, const QStringList &Current)
{
    if (!Suggestions)
        return Current;
    try {
        const QStringList stored = Suggestions->Categories();
        // An empty stored list is treated like a failed read, and the caller's list is kept.
        return stored.isEmpty() ? Current : stored;
    } catch (...) {
        return Current;
    }
}

bool RememberCategorySuggestion(ContentCategorySuggestions *Suggestions, const QString &Name,
                                const QStringList &Known)
{
    // A null store, an empty name or a name already known in any letter case stores nothing.
    if (!Suggestions || Name.isEmpty() || Known.contains(Name, Qt::CaseInsensitive))
        return false;
    try {
        Suggestions->AddCategory(Name);
        return true;
    } catch (...) {
        return false;
    }
}
