/*
 * Loads the printing language texts and fills in their formats. Reading runs from file to bytes,
 * to decoded text, to lines and then to a PrintingLanguage, each factory calling the next. A file
 * that cannot be opened, or has too few lines, still gives an object, with a fault and a problem
 * sentence set. text() falls back, line by line, to the built-in English list, and code() reads
 * through it. FormatLanguageText is a small printf-like formatter that never fails on a faulty
 * format.
 */
#include "reports/PrintingLanguage.h"

#include "text/TextDecoding.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString DecodeLanguageFile(const QByteArray &bytes)
{
    if (EncodingFromByteOrderMark(bytes) != TextEncoding::Utf8)
        return DecodeText(bytes);
    // Without a mark: UTF-8, or the 8-bit text of an older editor.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Each CR LF, LF or CR ends a line. A last line without a terminator is kept, and a terminator at
// the very end adds no empty line: "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and
// "b".
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        // The LF of a CR LF pair is skipped so the pair makes one break rather than an extra empty
        // line.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QString Named(const QString &sourceName)
{
    return sourceName.isEmpty() ? QStringLiteral("The printing language file")
                                : QStringLiteral("The printing language file \"%1\"").arg(sourceName);
}

} // namespace

PrintingLanguage::PrintingLanguage()
    : m_lines(builtInEnglish())
{
}

const QStringList &PrintingLanguage::builtInEnglish()
{
    // The indices follow PrintingLanguageLine: 57 texts, numbered 0 to 56, with the comment lines
    // kept in their places. This lets text() fall back to the same number.
    static const QStringList lines{
        QStringLiteral("Kalvora printing language file: English"),
        QStringLiteral("ENG"),
        QStringLiteral("English"),
        QStringLiteral("(lines 0, 2, 3, 32, 46, 47 and 48 are comments)"),
        QStringLiteral("INVOICE"),
        QStringLiteral("Invoice number:"),
        QStringLiteral("Page:"),
        QStringLiteral("Original, copy %d of %d"),
        QStringLiteral("Copy %d of %d"),
        QStringLiteral("Telephone:"),
        QStringLiteral("Fax:"),
        QStringLiteral("Mobile:"),
        QStringLiteral("Home page:"),
        QStringLiteral("E-mail:"),
        QStringLiteral("Customer"),
        QStringLiteral("Customer ID:"),
        QStringLiteral("Shipping address:"),
        QStringLiteral("VAT number:"),
        QStringLiteral("EU VAT number:"),
        QStringLiteral("Order ID:"),
        QStringLiteral("Order date:"),
        QStringLiteral("Due date:"),
        QStringLiteral("Invoice date:"),
        QStringLiteral("Order quantity:"),
        QStringLiteral("No."),
        QStringLiteral("Description"),
        QStringLiteral("Quantity"),
        QStringLiteral("Unit price"),
        QStringLiteral("Net amount"),
        QStringLiteral("VAT %"),
        QStringLiteral("VAT"),
        QStringLiteral("Gross amount"),
        QStringLiteral("(order line table: columns 24, 25, 26, 27, 28, 29, 34, 30, 31)"),
        QStringLiteral("Payment mode:"),
        QStringLiteral("VAT/unit"),
        QStringLiteral("Payment due date:"),
        QStringLiteral("Amount in words: %s"),
        QStringLiteral("Discount: %s"),
        QStringLiteral("VAT rate"),
        QStringLiteral("VAT base"),
        QStringLiteral("VAT amount"),
        QStringLiteral("Net total:"),
        QStringLiteral("VAT total:"),
        QStringLiteral("Gross total:"),
        QStringLiteral("CANCELLATION INVOICE (STORNO)"),
        QStringLiteral("Cancelled invoice number:"),
        QStringLiteral("(reports)"),
        QString(),
        QString(),
        QStringLiteral("Ordered items report, printed:"),
        QStringLiteral("Expenditure report, printed:"),
        QStringLiteral("Page:"),
        QStringLiteral("Item"),
        QStringLiteral("Quantity"),
        QStringLiteral("Net amount"),
        QStringLiteral("Gross amount"),
        QStringLiteral("Interval: %s - %s"),
    };
    return lines;
}

PrintingLanguage PrintingLanguage::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintingLanguage language;
        // The object keeps the built-in lines; fault holds only what went wrong, while problem
        // also says what gets printed.
        language.m_fault = QStringLiteral("%1 could not be read: %2.").arg(Named(path), file.errorString());
        language.m_problem = language.m_fault + QStringLiteral(" The English texts are printed instead.");
        return language;
    }
    return fromBytes(file.readAll(), path);
}

PrintingLanguage PrintingLanguage::fromBytes(const QByteArray &bytes, const QString &sourceName)
{
    return fromLines(SplitLines(DecodeLanguageFile(bytes)), sourceName);
}

PrintingLanguage PrintingLanguage::fromLines(const QStringList &lines, const QString &sourceName)
{
    PrintingLanguage language;
    // The lines are kept as given, extra ones included; only a shortage is reported. A 50-line
    // file gives "... has 50 lines instead of 57."
    language.m_lines = lines;
    if (lines.size() < PrintingLanguageLineCount) {
        language.m_fault = QStringLiteral("%1 has %2 lines instead of %3.")
                               .arg(Named(sourceName))
                               .arg(lines.size())
                               .arg(int(PrintingLanguageLineCount));
        language.m_problem =
            language.m_fault + QStringLiteral(" The English texts are printed in place of the missing lines.");
    }
    return language;
}

QString PrintingLanguage::text(int line) const
{
    // A line the file has is returned even when it is empty; only lines past the file's end fall
    // back.
    if (line >= 0 && line < m_lines.size())
        return m_lines.at(line);
    // value() returns an empty text for numbers outside the built-in list too, so any number is
    // accepted.
    return builtInEnglish().value(line);
}

QString PrintingLanguage::codeText() const
{
    return text(LanguageCodeLine).trimmed();
}

PrintingLanguageCode PrintingLanguage::code() const
{
    const QString code = codeText();
    // The comparison ignores case, and codeText has trimmed the blanks, so " hun " selects
    // Hungarian.
    if (code.compare(QStringLiteral("HUN"), Qt::CaseInsensitive) == 0)
        return PrintingLanguageCode::Hungarian;
    if (code.compare(QStringLiteral("ENG"), Qt::CaseInsensitive) == 0)
        return PrintingLanguageCode::English;
    return PrintingLanguageCode::Other;
}

QString FormatLanguageText(const QString &format, const QStringList &arguments)
{
    QString result;
    result.reserve(format.size() + 16);
    qsizetype nextArgument = 0;
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = format.at(i);
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        // "%%" uses up both characters and gives one per cent sign.
        if (i + 1 < size && format.at(i + 1) == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        // %[index:][-][width][.precision]letter
        qsizetype j = i + 1;
        const auto readNumber = [&](int &value) {
            bool any = false;
            value = 0;
            while (j < size && format.at(j).isDigit() && format.at(j).unicode() < 128) {
                // The cap of 9999 keeps long runs of digits from overflowing and limits padding;
                // the ASCII test turns away other Unicode digits that isDigit accepts.
                value = std::min(value * 10 + (format.at(j).unicode() - '0'), 9999);
                ++j;
                any = true;
            }
            return any;
        };
        int index = -1;
        int number = 0;
        if (readNumber(number)) {
            if (j < size && format.at(j) == u':') {
                index = number;
                ++j;
            } else {
                // The digits are not followed by ':', so they were a width: in "%12d", j goes back
                // and 12 is read again below as the width.
                j = i + 1; // it was a width; read it again below
            }
        }
        bool leftJustify = false;
        if (j < size && format.at(j) == u'-') {
            leftJustify = true;
            ++j;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (j < size && format.at(j) == u'.') {
            ++j;
            readNumber(precision);
        }
        // Any letter ends a placeholder, so a '%' directly before a letter takes an argument.
        // Otherwise only the '%' is copied, and the scan goes on from the next character as plain
        // text.
        if (j >= size || !format.at(j).isLetter()) {
            result += c; // not a placeholder: a lone per cent sign
            ++i;
            continue;
        }
        const QChar letter = format.at(j).toLower();
        const qsizetype argument = index >= 0 ? index : nextArgument;
        // The placeholder is copied as written, from '%' through its letter, and the next argument
        // stays where it was.
        if (argument >= arguments.size()) {
            result += format.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // An explicit index also moves the running counter: "%1:s %s" with "a", "b", "c" gives "b
        // c".
        nextArgument = argument + 1;
        QString value = arguments.at(argument);
        // Precision cuts text for 's' and zero-pads the digits after any sign for 'd' and 'u':
        // "%.3d" of "-7" gives "-007". Other letters insert the argument unchanged.
        if (precision >= 0 && letter == u's')
            value.truncate(precision);
        else if (precision >= 0 && (letter == u'd' || letter == u'u')) {
            const bool negative = value.startsWith(u'-');
            QString digits = negative ? value.mid(1) : value;
            if (digits.size() < precision)
                digits = digits.rightJustified(precision, u'0');
            value = negative ? QStringLiteral("-") + digits : digits;
        }
        // The width is applied after the precision and only pads, never cuts: "%5.3d" of "7" gives
        // "  007".
        if (value.size() < width)
            value = leftJustify ? value.leftJustified(width) : value.rightJustified(width);
        result += value;
        i = j + 1;
    }
    return result;
}
