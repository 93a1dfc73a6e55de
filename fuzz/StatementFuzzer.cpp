// libFuzzer target: the statement tokenizer, the batch parser and the
// translators of the embedded server, on the bytes read as UTF-8 and as
// UTF-16 (which reaches U+0000 and lone surrogates). A DatabaseError is the
// expected answer to a bad text; anything else (a crash, a hang, an
// exception of another kind, unbounded memory) is a finding.
#include "db/DatabaseError.h"
#include "db/server/BatchParser.h"
#include "db/server/CreateTableTranslator.h"
#include "db/server/DmlTranslator.h"
#include "db/server/StoredText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every table has the columns of every type the server knows.
TableSchema schemaOf(const QString &table)
{
    TableSchema schema;
    schema.name = table;
    const QList<std::pair<QString, QString>> columns{
        {u"ID"_s, u"INTEGER"_s},      {u"Name"_s, u"NVARCHAR(255)"_s}, {u"Price"_s, u"MONEY"_s},
        {u"VAT"_s, u"NUMERIC(8,3)"_s}, {u"Date"_s, u"DATETIME"_s},     {u"Rate"_s, u"FLOAT"_s},
        {u"Done"_s, u"BIT"_s},        {u"Small"_s, u"TINYINT"_s},      {u"Picture"_s, u"VARBINARY(-1)"_s},
        {u"Comments"_s, u"NTEXT"_s}};
    for (const auto &[name, type] : columns)
        schema.columns.append({name, ColumnType::fromDeclared(type), false, name == u"ID"});
    return schema;
}

void runText(const QString &text)
{
    try {
        for (const SqlStatement &statement : ParseBatch(text)) {
            try {
                switch (statement.kind) {
                case SqlStatement::CreateTable:
                    TranslateCreateTable(statement);
                    break;
                case SqlStatement::Insert:
                case SqlStatement::Update:
                case SqlStatement::Delete:
                case SqlStatement::Select:
                    TranslateDml(statement, schemaOf);
                    break;
                case SqlStatement::BeginTransaction:
                case SqlStatement::CommitTransaction:
                case SqlStatement::RollbackTransaction:
                    TransactionNameOf(statement);
                    break;
                default:
                    break;
                }
            } catch (const DatabaseError &) {
            }
        }
    } catch (const DatabaseError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    runText(QString::fromUtf8(bytes, qsizetype(size)));
    // The stored form of text keeps any UTF-16 exactly.
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    runText(utf16);
    const QByteArray stored = StoredText::encode(utf16);
    if (StoredText::decode(stored.constData(), stored.size()) != utf16)
        std::abort();
    return 0;
}
