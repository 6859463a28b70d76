// The purchase-ticket file: one pass that checks it and collects its records (a flat reader for the
// plain file, Qt's streaming reader for any other), and the conversion into a MUNKA2 row.
#include "importreader.h"

#include "decimal.h"
#include "failurereason.h"
#include "formats.h"
#include "query.h"

#include <QFile>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <string_view>

namespace {

enum class ColumnKind { Text, Date, Decimal };

struct WorkColumn {
    const char* name;
    ColumnKind kind;
};

constexpr WorkColumn Columns[] = {
    {"F_FELVKELT", ColumnKind::Date},   {"S_BSZAM", ColumnKind::Text},     {"S_TERMEKKOD", ColumnKind::Text},
    {"S_MEGNEVEZES", ColumnKind::Text}, {"S_BIZONYLAT", ColumnKind::Text}, {"S_BRUTTO", ColumnKind::Decimal},
    {"S_MEGY", ColumnKind::Text},       {"S_EAR", ColumnKind::Decimal},    {"S_FELVAR", ColumnKind::Decimal},
    {"S_VTSZ", ColumnKind::Text},       {"O_KOD", ColumnKind::Text},       {"O_NEV", ColumnKind::Text},
    {"O_HELYSEGNEV", ColumnKind::Text}, {"O_UTCA", ColumnKind::Text},      {"O_IRSZAM", ColumnKind::Text},
};
constexpr int ColumnCount = int(std::size(Columns));

// Leading and trailing blanks and control characters, as the file's writer may pad its values.
QStringView trimmedValue(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString insertSql()
{
    QStringList marks;
    for (int i = 1; i <= ColumnCount; ++i)
        marks << QStringLiteral(":p%1").arg(i);
    return QStringLiteral("INSERT INTO munka2 (%1) VALUES (%2)")
        .arg(workColumns().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void bindValue(Param& param, const WorkColumn& column, const QString& value, int recordNumber)
{
    // An empty value of a date or number column is no value, as an empty text assigned to such a field.
    if (column.kind != ColumnKind::Text && value.isEmpty()) {
        param.clear();
        return;
    }
    switch (column.kind) {
    case ColumnKind::Text: param.setText(value); return;
    case ColumnKind::Date:
        if (const auto date = Formats::parseDate(value)) {
            param.setDate(*date);
            return;
        }
        throw RecordError(QStringLiteral("A(z) %1. rekordban a(z) \"%2\" nem érvényes dátum (%3).")
                              .arg(recordNumber)
                              .arg(value, QLatin1String(column.name)));
    case ColumnKind::Decimal:
        if (const auto number = Decimal::parse(value)) {
            param.setDecimal(*number);
            return;
        }
        throw RecordError(QStringLiteral("A(z) %1. rekordban a(z) \"%2\" nem érvényes szám (%3).")
                              .arg(recordNumber)
                              .arg(value, QLatin1String(column.name)));
    }
}

// Bounds a purchase-ticket file keeps; a file beyond them is refused before any document is built. A
// day's tickets fill some megabytes and nest a few levels.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
constexpr int MaxDepth = 256;
// Without entities a file holds no more characters of text than bytes; its internal entities may add
// this much.
constexpr qint64 ExpansionAllowance = 1024 * 1024;

struct Refusal {
    QString reason;   // empty: the file keeps the bounds and is well-formed
    qint64 line = 0;
    qint64 column = 0;
};

// Collects every "Records" element's values while the file streams past: a text goes to every record
// open around it, so a record nested in another gives its values to both, in document order. A text is
// one value as the reader delivers it; texts of blanks only, CDATA sections, comments, processing
// instructions and entities the reader cannot expand give none.
class RecordCollector {
public:
    explicit RecordCollector(PurchaseTicketFile::Values& values) : values_(values) {}

    void start(bool record)
    {
        if (record) {
            open_.push_back(values_.records.size());
            values_.records.append({values_.ends.size(), values_.ends.size()});
        }
        depths_.push_back(record);
    }
    void end()
    {
        if (!depths_.isEmpty() && depths_.takeLast())
            values_.records[open_.takeLast()].second = values_.ends.size();
    }
    void text(QStringView text)
    {
        if (open_.isEmpty() || text.trimmed().isEmpty())
            return;
        values_.text += trimmedValue(text);
        values_.ends.append(values_.text.size());
    }

private:
    PurchaseTicketFile::Values& values_;
    QList<qsizetype> open_;   // the records open around the current element, outermost first
    QList<bool> depths_;      // for each open element: whether it is a record
};

// One streaming pass over the file that collects the records: no nesting deeper than the bound, no
// more text than the bound once internal entities are expanded, no external DTD or external entity
// (nothing is fetched, but a file that asks for one is not a ticket file), and well-formed.
Refusal readRecords(const QByteArray& content, PurchaseTicketFile::Values& values)
{
    QXmlStreamReader reader(content);
    reader.setNamespaceProcessing(false);
    RecordCollector collector(values);
    int depth = 0;
    qint64 text = 0;
    const qint64 maxText = content.size() + ExpansionAllowance;
    auto at = [&reader](const QString& reason) {
        return Refusal{reason, reader.lineNumber(), reader.columnNumber()};
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > MaxDepth)
                return at(
                    QStringLiteral("az elemek %1 szintnél mélyebben vannak egymásba ágyazva").arg(MaxDepth));
            collector.start(reader.qualifiedName() == QLatin1String("Records"));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            collector.end();
            break;
        case QXmlStreamReader::Characters:
            text += reader.text().size();
            if (text > maxText)
                return at(
                    QStringLiteral("az entitások kifejtve %1 karakternél több szöveget adnak").arg(maxText));
            if (!reader.isCDATA())
                collector.text(reader.text());
            break;
        case QXmlStreamReader::DTD: {
            if (!reader.dtdSystemId().isEmpty() || !reader.dtdPublicId().isEmpty())
                return at(
                    QStringLiteral("külső DTD-re hivatkozik (%1)").arg(reader.dtdSystemId().toString()));
            const QXmlStreamEntityDeclarations entities = reader.entityDeclarations();
            for (const QXmlStreamEntityDeclaration& entity : entities) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return at(QStringLiteral("külső entitást deklarál (%1)").arg(entity.name().toString()));
            }
            break;
        }
        default: break;
        }
    }
    if (reader.hasError())
        return at(reader.errorString());
    return {};
}

// A character XML allows, or half of a surrogate pair (whole pairs are the decoder's business).
bool isAllowed(char32_t c)
{
    return c >= 0x20 ? (c < 0xFFFE || c > 0xFFFF) && c <= 0x10FFFF : c == 0x9 || c == 0xA || c == 0xD;
}

// Whether the bytes are UTF-8 that holds only characters XML allows. Decoded a piece at a time, each
// piece ending on a character's first byte, so that nothing as large as the file is made.
bool isXmlUtf8(QByteArrayView bytes)
{
    constexpr qsizetype Piece = 16384;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QVarLengthArray<QChar, Piece> decoded(Piece);
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(at + Piece, bytes.size());
        for (int back = 0; back < 3 && end < bytes.size() && (bytes[end] & 0xC0) == 0x80; ++back)
            --end;
        const QChar* last = decoder.appendToBuffer(decoded.data(), bytes.sliced(at, end - at));
        if (decoder.hasError())
            return false;
        for (const QChar* c = decoded.data(); c != last; ++c) {
            if (!isAllowed(c->unicode()))
                return false;
        }
        at = end;
    }
    return true;
}

// UTF-8 bytes as text: a byte order mark inside the file is a character like any other.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// The plain ticket file read directly, without the general XML reader's per-character cost: an optional
// UTF-8 declaration, comments and blanks around one root element, elements with attributes, text with
// the predefined entities and character references. It gives the records the full reader gives for the
// same file. Whatever else a file holds (a DTD, CDATA, processing instructions, other encodings, names
// beyond ASCII, deeper nesting than the bound) and every fault of form make it return false; the full
// reader then reads the file from the start and says why a wrong file is wrong. It reads the UTF-8
// bytes, checked beforehand, and decodes only the texts.
class FlatReader {
public:
    FlatReader(QByteArrayView text, RecordCollector& collector) : text_(text), collector_(collector) {}

    bool read()
    {
        skip("\xEF\xBB\xBF");
        if (!declaration() || !misc() || !element())
            return false;
        return misc() && at_ == text_.size();
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
    static bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // The checked text holds no NUL, so NUL stands for its end.
    char peek(qsizetype ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool startsWith(QByteArrayView s) const { return text_.sliced(at_).startsWith(s); }
    bool skip(QByteArrayView s)
    {
        if (!startsWith(s))
            return false;
        at_ += s.size();
        return true;
    }
    bool blanks()
    {
        const qsizetype from = at_;
        while (isBlank(peek()))
            ++at_;
        return at_ > from;
    }
    QByteArrayView name()
    {
        const qsizetype from = at_;
        if (!isNameStart(peek()))
            return {};
        while (isNameChar(peek()))
            ++at_;
        return text_.sliced(from, at_ - from);
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, encoding and standalone optional, in
    // this order.
    bool declaration()
    {
        if (!startsWith("<?xml") || !isBlank(peek(5)))
            return !startsWith("<?");
        at_ += 5;
        auto pseudo = [this](QByteArrayView key, auto accepted) {
            const qsizetype from = at_;
            if (!blanks() || !skip(key)) {
                at_ = from;
                return false;
            }
            blanks();
            if (!skip("="))
                return false;
            blanks();
            const char quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            const qsizetype end = text_.indexOf(quote, at_ + 1);
            if (end < 0 || !accepted(text_.sliced(at_ + 1, end - at_ - 1)))
                return false;
            at_ = end + 1;
            return true;
        };
        if (!pseudo("version", [](QByteArrayView v) { return v == "1.0"; }))
            return false;
        const qsizetype beforeEncoding = at_;
        if (!pseudo("encoding",
                    [](QByteArrayView v) { return v.size() == 5 && qstrnicmp(v.data(), "UTF-8", 5) == 0; }) &&
            at_ != beforeEncoding)
            return false;
        const qsizetype beforeStandalone = at_;
        if (!pseudo("standalone", [](QByteArrayView v) { return v == "yes" || v == "no"; }) &&
            at_ != beforeStandalone)
            return false;
        blanks();
        return skip("?>");
    }

    bool comment()
    {
        at_ += 4;
        const qsizetype end = text_.indexOf("--", at_);
        if (end < 0 || end + 2 >= text_.size() || text_[end + 2] != '>')
            return false;
        at_ = end + 3;
        return true;
    }

    // Blanks and comments outside the root element.
    bool misc()
    {
        for (;;) {
            blanks();
            if (!startsWith("<!--"))
                return true;
            if (!comment())
                return false;
        }
    }

    // After "&": one of the predefined entities or a character reference, appended to `out`.
    bool reference(QString& out)
    {
        const qsizetype semicolon = text_.indexOf(';', at_);
        if (semicolon < 0 || semicolon - at_ > 10)
            return false;
        const QByteArrayView ref = text_.sliced(at_, semicolon - at_);
        at_ = semicolon + 1;
        static constexpr std::pair<std::string_view, char> Predefined[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : Predefined) {
            if (ref == QByteArrayView(entity.data(), qsizetype(entity.size()))) {
                out += QLatin1Char(c);
                return true;
            }
        }
        const bool hex = ref.startsWith("#x");
        if (!ref.startsWith('#') || ref.size() < (hex ? 3 : 2))
            return false;
        char32_t code = 0;
        for (const char c : ref.sliced(hex ? 2 : 1)) {
            const char lower = char(c | 0x20);
            const int digit = c >= '0' && c <= '9'                  ? c - '0'
                              : hex && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                    : -1;
            if (digit < 0)
                return false;
            code = code * (hex ? 16 : 10) + char32_t(digit);
        }
        if (!isAllowed(code) || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        out += QStringView(QChar::fromUcs4(code));
        return true;
    }

    // The value of an attribute, with its quotes; only its form is checked.
    bool attributeValue()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        QString ignored;
        for (++at_; at_ < text_.size();) {
            const char c = text_[at_];
            if (c == quote) {
                ++at_;
                return true;
            }
            if (c == '<')
                return false;
            ++at_;
            if (c == '&' && !reference(ignored))
                return false;
        }
        return false;
    }

    // After "<": the name, the attributes and the closing "/>" or ">" of a start tag.
    bool startTag()
    {
        const QByteArrayView tag = name();
        if (tag.isEmpty())
            return false;
        QVarLengthArray<QByteArrayView, 8> attributes;
        bool empty = false;
        for (;;) {
            const bool blank = blanks();
            if (skip(">"))
                break;
            if (skip("/>")) {
                empty = true;
                break;
            }
            const QByteArrayView attribute = name();
            if (!blank || attribute.isEmpty() || attributes.contains(attribute))
                return false;
            attributes.append(attribute);
            blanks();
            if (!skip("="))
                return false;
            blanks();
            if (!attributeValue())
                return false;
        }
        if (open_.size() >= MaxDepth)
            return false;
        collector_.start(tag == "Records");
        if (empty)
            collector_.end();
        else
            open_.append(tag);
        return true;
    }

    // Text up to the next "<", as one value: line ends made "\n", references replaced.
    bool characters()
    {
        const qsizetype from = at_;
        qsizetype plain = at_;   // where the bytes not yet added to `built` begin
        QString built;
        bool building = false;
        bool blank = true;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '<')
                break;
            if (c == '&' || c == '\r') {
                built += fromUtf8(text_.sliced(plain, at_ - plain));
                building = true;
                if (c == '\r') {
                    built += QLatin1Char('\n');
                    if (peek(1) == '\n')
                        ++at_;
                    plain = at_ + 1;
                    continue;
                }
                ++at_;
                if (!reference(built))
                    return false;
                plain = at_--;
                blank = false;
                continue;
            }
            if (c == ']' && text_.sliced(at_).startsWith("]]>"))
                return false;
            blank = blank && isBlank(c);
        }
        if (blank)
            return true;   // blanks only: no value
        if (!building)
            collector_.text(fromUtf8(text_.sliced(from, at_ - from)));
        else
            collector_.text(built + fromUtf8(text_.sliced(plain, at_ - plain)));
        return true;
    }

    // The root element and everything in it.
    bool element()
    {
        if (!skip("<") || !startTag())
            return false;
        while (!open_.isEmpty()) {
            if (peek() != '<') {
                if (at_ >= text_.size() || !characters())
                    return false;
                continue;
            }
            if (startsWith("</")) {
                at_ += 2;
                const QByteArrayView tag = name();
                blanks();
                if (tag != open_.last() || !skip(">"))
                    return false;
                open_.removeLast();
                collector_.end();
            } else if (startsWith("<!--")) {
                if (!comment())
                    return false;
            } else {
                ++at_;
                if (!startTag())
                    return false;
            }
        }
        return true;
    }

    QByteArrayView text_;
    RecordCollector& collector_;
    qsizetype at_ = 0;
    QList<QByteArrayView> open_;   // the elements open around the current place, outermost first
};

// The file read by the flat reader when it takes it: false leaves `values` empty for the full reader.
bool readFlatRecords(const QByteArray& content, PurchaseTicketFile::Values& values)
{
    if (!isXmlUtf8(content))
        return false;
    RecordCollector collector(values);
    if (FlatReader(content, collector).read())
        return true;
    values = PurchaseTicketFile::Values();
    return false;
}

}

bool PurchaseTicketFile::load(const QString& fileName, TicketReading reading)
{
    values_ = Values();
    error_.clear();
    QFile file(fileName);
    auto cannotOpen = [&] {
        error_ = QStringLiteral("A(z) \"%1\" file nem nyitható meg:\r%2").arg(fileName, fileReason(file));
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen();
    auto refuse = [&](const QString& reason, qint64 line, qint64 column) {
        values_ = Values();
        error_ = QStringLiteral("A(z) \"%1\" file nem olvasható be:\r%2 (%3. sor, %4. oszlop)")
                     .arg(fileName, reason)
                     .arg(line)
                     .arg(column);
        return false;
    };
    if (file.size() > MaxFileBytes)
        return refuse(QStringLiteral("a file nagyobb %1 MB-nál").arg(MaxFileBytes / (1024 * 1024)), 1, 1);
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return cannotOpen();
    // Without entities the values hold no more characters than the file has bytes: one block for them
    // all, which the file's values mostly fill.
    values_.text.reserve(content.size());
    if (reading != TicketReading::FullXml && readFlatRecords(content, values_))
        return true;
    if (reading == TicketReading::FlatOnly)
        return refuse(QString(), 0, 0);
    // A file that fails half way keeps nothing of what came before the failure.
    if (const Refusal refusal = readRecords(content, values_); !refusal.reason.isEmpty())
        return refuse(refusal.reason, refusal.line, refusal.column);
    return true;
}

QStringList PurchaseTicketFile::values(int record) const
{
    QStringList result;
    if (record < 0 || record >= values_.records.size())
        return result;
    const auto [first, last] = values_.records[record];
    result.reserve(last - first);
    for (qsizetype value = first; value < last; ++value) {
        const qsizetype begin = value == 0 ? 0 : values_.ends[value - 1];
        result.append(values_.text.sliced(begin, values_.ends[value] - begin));
    }
    return result;
}

const QStringList& workColumns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const WorkColumn& column : Columns)
            list << QLatin1String(column.name);
        return list;
    }();
    return names;
}

void insertintotable(Query& query, const QStringList& values, int recordNumber)
{
    if (values.size() > ColumnCount)
        throw RecordError(QStringLiteral("A(z) %1. rekordban %2 érték van, a munkatáblának csak %3 oszlopa.")
                              .arg(recordNumber)
                              .arg(values.size())
                              .arg(ColumnCount));
    static const QString sql = insertSql();
    if (query.sqlLines().size() != 1 || query.sqlLines().front() != sql)
        query.setSql(sql);
    // The statement names its parameters p1, p2, ... in column order.
    for (int i = 0; i < ColumnCount; ++i) {
        Param& param = query.param(i);
        if (i < values.size())
            bindValue(param, Columns[i], values[i], recordNumber);
        else
            param.clear();
    }
    query.execute();
}
