#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines of a printing language file that the printouts read, by their
// line number counted from 0. The lines not named here (0, 2, 3, 32, 46, 47,
// 48) are free for comments but must be there, so that the numbering holds.
enum PrintingLanguageLine {
    LanguageCodeLine = 1, // "HUN", "ENG" or another code
    InvoiceTitleLine = 4,
    InvoiceNumberLabelLine = 5,
    PageLabelLine = 6,
    FirstCopyFormatLine = 7, // two integers: copy number, number of copies
    LaterCopyFormatLine = 8, // the same, for copies 2 and later
    StudioTelephoneLabelLine = 9,
    StudioFaxLabelLine = 10,
    StudioMobileLabelLine = 11,
    StudioHomePageLabelLine = 12,
    StudioEmailLabelLine = 13,
    CustomerHeadingLine = 14,
    CustomerIDLabelLine = 15,
    ShippingAddressLabelLine = 16,
    VATNumberLabelLine = 17,
    EUVATNumberLabelLine = 18,
    OrderIDLabelLine = 19,
    OrderDateLabelLine = 20,
    DueDateLabelLine = 21,
    InvoiceDateLabelLine = 22,
    OrderQuantityLabelLine = 23,
    // Headings of the line table, in column order 24, 25, 26, 27, 28, 29,
    // 34, 30, 31.
    ColumnItemLine = 24,
    ColumnDescriptionLine = 25,
    ColumnQuantityLine = 26,
    ColumnUnitPriceLine = 27,
    ColumnNetAmountLine = 28,
    ColumnVATPercentLine = 29,
    ColumnVATLine = 30,
    ColumnGrossAmountLine = 31,
    PaymentModeLabelLine = 33,
    ColumnVATPerUnitLine = 34,
    PaymentDueDateLabelLine = 35,
    AmountInWordsFormatLine = 36, // one text: the words
    DiscountFormatLine = 37, // one text: the percentage with "%"
    VATRateHeadingLine = 38,
    VATBaseHeadingLine = 39,
    VATAmountHeadingLine = 40,
    NetTotalLabelLine = 41,
    VATTotalLabelLine = 42,
    GrossTotalLabelLine = 43,
    StornoTitleLine = 44,
    CancelledInvoiceLabelLine = 45,
    OrderedItemsPrintedLabelLine = 49,
    ExpenditurePrintedLabelLine = 50,
    ReportPageLabelLine = 51,
    ReportColumnItemLine = 52,
    ReportColumnQuantityLine = 53,
    ReportColumnNetLine = 54,
    ReportColumnGrossLine = 55,
    ReportIntervalFormatLine = 56, // two texts: start date, end date
    PrintingLanguageLineCount = 57
};

// What line 1 selects: the address order and the amount in words.
enum class PrintingLanguageCode {
    English, // "ENG": English words
    Hungarian, // "HUN": Hungarian address order and words
    Other, // any other code: English address order, no words
};

// A printing language file: one text per line. The program reads the whole
// file; a file that is missing, unreadable or too short never stops a
// printout: the texts it lacks are the built-in English ones, and problem()
// says what was wrong, for the caller to show.
class PrintingLanguage {
public:
    // The built-in English texts, complete.
    PrintingLanguage();

    // Reads a file: a byte-order mark selects UTF-8 or UTF-16; without one
    // the text is taken as UTF-8, or as Latin-1 when it is not valid UTF-8.
    // Lines end at CR LF, LF or CR.
    static PrintingLanguage fromFile(const QString &path);
    static PrintingLanguage fromBytes(const QByteArray &bytes, const QString &sourceName = QString());
    static PrintingLanguage fromLines(const QStringList &lines, const QString &sourceName = QString());

    // The lines as the file gave them (the program's PrintingLanguageStrings).
    const QStringList &lines() const { return m_lines; }
    // The text of a line: the file's, or the built-in English text when the
    // file has no such line.
    QString text(int line) const;
    // Line 1 without surrounding blanks, "ENG" when the file lacks it.
    QString codeText() const;
    PrintingLanguageCode code() const;

    // Whether the file had every line.
    bool isComplete() const { return m_problem.isEmpty(); }
    // Empty when the file was read whole; else a sentence for the user.
    const QString &problem() const { return m_problem; }
    // The same without what the printouts do about it: only what is wrong.
    const QString &fault() const { return m_fault; }

    // The built-in English texts, line by line.
    static const QStringList &builtInEnglish();

private:
    QStringList m_lines;
    QString m_problem;
    QString m_fault;
};

// Applies a format of the language file: "%s", "%d" and the other letters of
// a format placeholder take the next argument as text (or the argument that
// "%1:s" names, counted from 0); a width ("%5d") pads with blanks, on the
// right with "-"; a precision pads "%.3d" with zeros and cuts "%.3s"; "%%"
// is a per cent sign. A placeholder without an argument stays as written, so
// that a faulty file shows its fault on paper instead of stopping the print.
QString FormatLanguageText(const QString &format, const QStringList &arguments);
