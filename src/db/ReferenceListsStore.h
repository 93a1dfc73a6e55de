#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseHolder;

// The three short lists the user keeps in the settings dialog and the rest
// of the program offers as choices.
enum class ReferenceList { VATs, PaymentModes, Units };

// The tables VATs, PaymentModes and Units. Every call is one operation on
// the holder; errors arrive as DatabaseError.
class ReferenceListsStore {
public:
    explicit ReferenceListsStore(DatabaseHolder &holder);

    // The table's entries in result order: VAT rates in the server's order,
    // each as its shortest decimal text with the user's decimal separator
    // (12.500 gives "12.5", or "12,5" with a comma), payment modes and units
    // sorted by their text.
    QStringList load(ReferenceList list) const;

    // Replaces the table's rows by `entries`, first to last, as one unit of
    // work: when any entry fails (a VAT text that is not a number in the
    // user's locale, two rates of one value, a text the column cannot hold,
    // a lost connection), the table keeps its previous rows.
    void save(ReferenceList list, const QStringList &entries) const;

    // Deletes every row of the table.
    void clear(ReferenceList list) const;

private:
    DatabaseHolder &m_holder;
};

// A VAT entry's value: the text read as a decimal number in `locale`, with
// blanks around it allowed; nullopt when it is not a number or lies outside
// what the table stores (a percentage with three decimals below 100000).
std::optional<double> ReadVATText(const QString &text, const QLocale &locale = QLocale());

// How a VAT rate reads in the lists: its shortest decimal text in `locale`.
QString VATText(double rate, const QLocale &locale = QLocale());

// Why `candidate` cannot be added to a list holding `entries`, as the
// message for the user; nullopt when it can. Refused are an empty text, a
// text already in the list without regard to letter case and, for VAT
// rates, a text that is not a number or whose value is in the list already
// ("5.0" beside "5"). The candidate is taken without surrounding blanks.
std::optional<QString> ReferenceListAddRefusal(ReferenceList list, const QStringList &entries,
                                               const QString &candidate, const QLocale &locale = QLocale());

// The message shown when saving the list failed: "Error saving VAT values."
// and the like.
QString ReferenceListSaveErrorText(ReferenceList list);

// The Clear All question for the list.
QString ReferenceListClearQuestion(ReferenceList list);
