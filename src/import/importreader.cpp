// The purchase-ticket file: one streaming pass that checks it and collects its records, and the
// conversion into a MUNKA2 row.
#include "importreader.h"

#include "decimal.h"
#include "failurereason.h"
#include "formats.h"
#include "query.h"

#include <QFile>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QXmlStreamReader>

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
QString trimmedValue(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.sliced(begin, end - begin).toString();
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
    explicit RecordCollector(QList<QStringList>& records) : records_(records) {}

    void start(QStringView name)
    {
        const bool record = name == QLatin1String("Records");
        if (record) {
            open_.push_back(int(records_.size()));
            records_.append(QStringList());
        }
        depths_.push_back(record);
    }
    void end()
    {
        if (!depths_.isEmpty() && depths_.takeLast())
            open_.pop_back();
    }
    void text(QStringView text)
    {
        if (open_.isEmpty() || text.trimmed().isEmpty())
            return;
        const QString value = trimmedValue(text);
        for (const int record : std::as_const(open_))
            records_[record].append(value);
    }

private:
    QList<QStringList>& records_;
    QList<int> open_;      // the records open around the current element, outermost first
    QList<bool> depths_;   // for each open element: whether it is a record
};

// One streaming pass over the file that collects the records: no nesting deeper than the bound, no
// more text than the bound once internal entities are expanded, no external DTD or external entity
// (nothing is fetched, but a file that asks for one is not a ticket file), and well-formed.
Refusal readRecords(const QByteArray& content, QList<QStringList>& records)
{
    QXmlStreamReader reader(content);
    reader.setNamespaceProcessing(false);
    RecordCollector collector(records);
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
            collector.start(reader.qualifiedName());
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

// The plain ticket file read directly, without the general XML reader's per-character cost: an optional
// UTF-8 declaration, comments and blanks around one root element, elements with attributes, text with
// the predefined entities and character references. It gives the records the full reader gives for the
// same file. Whatever else a file holds (a DTD, CDATA, processing instructions, other encodings, names
// beyond ASCII, deeper nesting than the bound) and every fault of form make it return false; the full
// reader then reads the file from the start and says why a wrong file is wrong.
class FlatReader {
public:
    FlatReader(QStringView text, RecordCollector& collector) : text_(text), collector_(collector) {}

    bool read()
    {
        if (peek() == QChar(0xFEFF))
            ++at_;
        if (!declaration() || !misc() || !element())
            return false;
        return misc() && at_ == text_.size();
    }

private:
    static bool isBlank(QChar c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; }
    static bool isNameStart(QChar c)
    {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    }
    static bool isNameChar(QChar c)
    {
        return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    }
    // A character XML allows, or half of a surrogate pair: the text is decoded strictly, so its pairs
    // are whole.
    static bool isAllowed(char32_t c)
    {
        return c >= 0x20 ? (c < 0xFFFE || c > 0xFFFF) && c <= 0x10FFFF : c == 0x9 || c == 0xA || c == 0xD;
    }

    QChar peek(qsizetype ahead = 0) const
    {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : QChar();
    }
    bool startsWith(QLatin1StringView s) const { return text_.sliced(at_).startsWith(s); }
    bool skip(QLatin1StringView s)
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
    QStringView name()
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
        if (!startsWith(QLatin1StringView("<?xml")) || !isBlank(peek(5)))
            return !startsWith(QLatin1StringView("<?"));
        at_ += 5;
        auto pseudo = [this](QLatin1StringView key, auto accepted) {
            const qsizetype from = at_;
            if (!blanks() || !skip(key)) {
                at_ = from;
                return false;
            }
            blanks();
            if (!skip(QLatin1StringView("=")))
                return false;
            blanks();
            const QChar quote = peek();
            if (quote != u'"' && quote != u'\'')
                return false;
            const qsizetype end = text_.indexOf(quote, at_ + 1);
            if (end < 0 || !accepted(text_.sliced(at_ + 1, end - at_ - 1)))
                return false;
            at_ = end + 1;
            return true;
        };
        if (!pseudo(QLatin1StringView("version"), [](QStringView v) { return v == u"1.0"; }))
            return false;
        const qsizetype beforeEncoding = at_;
        if (!pseudo(QLatin1StringView("encoding"),
                    [](QStringView v) { return v.compare(u"UTF-8", Qt::CaseInsensitive) == 0; }) &&
            at_ != beforeEncoding)
            return false;
        const qsizetype beforeStandalone = at_;
        if (!pseudo(QLatin1StringView("standalone"),
                    [](QStringView v) { return v == u"yes" || v == u"no"; }) &&
            at_ != beforeStandalone)
            return false;
        blanks();
        return skip(QLatin1StringView("?>"));
    }

    bool comment()
    {
        at_ += 4;
        const qsizetype end = text_.indexOf(u"--", at_);
        if (end < 0 || peek(end - at_ + 2) != u'>')
            return false;
        for (; at_ < end; ++at_) {
            if (!isAllowed(text_[at_].unicode()))
                return false;
        }
        at_ = end + 3;
        return true;
    }

    // Blanks and comments outside the root element.
    bool misc()
    {
        for (;;) {
            blanks();
            if (!startsWith(QLatin1StringView("<!--")))
                return true;
            if (!comment())
                return false;
        }
    }

    // After "&": one of the predefined entities or a character reference, appended to `out`.
    bool reference(QString& out)
    {
        const qsizetype semicolon = text_.indexOf(u';', at_);
        if (semicolon < 0 || semicolon - at_ > 10)
            return false;
        const QStringView ref = text_.sliced(at_, semicolon - at_);
        at_ = semicolon + 1;
        static constexpr std::pair<QStringView, char16_t> Predefined[] = {
            {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto& [entity, c] : Predefined) {
            if (ref == entity) {
                out += QChar(c);
                return true;
            }
        }
        const bool hex = ref.startsWith(u"#x");
        if (!ref.startsWith(u'#') || ref.size() < (hex ? 3 : 2))
            return false;
        char32_t code = 0;
        for (const QChar c : ref.sliced(hex ? 2 : 1)) {
            const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0'
                              : hex && c.toLower() >= u'a' && c.toLower() <= u'f'
                                  ? c.toLower().unicode() - 'a' + 10
                                  : -1;
            if (digit < 0)
                return false;
            code = code * (hex ? 16 : 10) + char32_t(digit);
        }
        if (!isAllowed(code))
            return false;
        out += QStringView(QChar::fromUcs4(code));
        return true;
    }

    // The value of an attribute, with its quotes; only its form is checked.
    bool attributeValue()
    {
        const QChar quote = peek();
        if (quote != u'"' && quote != u'\'')
            return false;
        QString ignored;
        for (++at_; at_ < text_.size(); ++at_) {
            const QChar c = text_[at_];
            if (c == quote) {
                ++at_;
                return true;
            }
            if (c == u'<' || !isAllowed(c.unicode()))
                return false;
            if (c == u'&') {
                ++at_;
                if (!reference(ignored))
                    return false;
                --at_;
            }
        }
        return false;
    }

    // After "<": the name, the attributes and the closing "/>" or ">" of a start tag.
    bool startTag(bool& empty)
    {
        const QStringView tag = name();
        if (tag.isEmpty())
            return false;
        QVarLengthArray<QStringView, 8> attributes;
        for (;;) {
            const bool blank = blanks();
            if (skip(QLatin1StringView(">"))) {
                empty = false;
                break;
            }
            if (skip(QLatin1StringView("/>"))) {
                empty = true;
                break;
            }
            const QStringView attribute = name();
            if (!blank || attribute.isEmpty() || attributes.contains(attribute))
                return false;
            attributes.append(attribute);
            blanks();
            if (!skip(QLatin1StringView("=")))
                return false;
            blanks();
            if (!attributeValue())
                return false;
        }
        if (open_.size() >= MaxDepth)
            return false;
        collector_.start(tag);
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
        QString built;
        bool building = false;
        for (; at_ < text_.size(); ++at_) {
            const QChar c = text_[at_];
            if (c == u'<')
                break;
            if (c == u'&' || c == u'\r') {
                if (!building)
                    built = text_.sliced(from, at_ - from).toString();
                building = true;
                if (c == u'\r') {
                    built += u'\n';
                    if (peek(1) == u'\n')
                        ++at_;
                    continue;
                }
                ++at_;
                if (!reference(built))
                    return false;
                --at_;
                continue;
            }
            if (!isAllowed(c.unicode()) || (c == u']' && text_.sliced(at_).startsWith(u"]]>")))
                return false;
            if (building)
                built += c;
        }
        collector_.text(building ? QStringView(built) : text_.sliced(from, at_ - from));
        return true;
    }

    // The root element and everything in it.
    bool element()
    {
        bool empty = false;
        if (!skip(QLatin1StringView("<")) || !startTag(empty))
            return false;
        while (!open_.isEmpty()) {
            if (peek() != u'<') {
                if (at_ >= text_.size() || !characters())
                    return false;
                continue;
            }
            if (startsWith(QLatin1StringView("</"))) {
                at_ += 2;
                const QStringView tag = name();
                blanks();
                if (tag != open_.last() || !skip(QLatin1StringView(">")))
                    return false;
                open_.removeLast();
                collector_.end();
            } else if (startsWith(QLatin1StringView("<!--"))) {
                if (!comment())
                    return false;
            } else {
                ++at_;
                if (!startTag(empty))
                    return false;
            }
        }
        return true;
    }

    QStringView text_;
    RecordCollector& collector_;
    qsizetype at_ = 0;
    QList<QStringView> open_;   // the elements open around the current place, outermost first
};

// The file read by the flat reader when it takes it: false leaves `records` empty for the full reader.
bool readFlatRecords(const QByteArray& content, QList<QStringList>& records)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return false;
    RecordCollector collector(records);
    if (FlatReader(text, collector).read())
        return true;
    records.clear();
    return false;
}

}

bool PurchaseTicketFile::load(const QString& fileName, TicketReading reading)
{
    records_.clear();
    error_.clear();
    QFile file(fileName);
    auto cannotOpen = [&] {
        error_ = QStringLiteral("A(z) \"%1\" file nem nyitható meg:\r%2").arg(fileName, fileReason(file));
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen();
    auto refuse = [&](const QString& reason, qint64 line, qint64 column) {
        records_.clear();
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
    if (reading != TicketReading::FullXml && readFlatRecords(content, records_))
        return true;
    if (reading == TicketReading::FlatOnly)
        return refuse(QString(), 0, 0);
    // A file that fails half way keeps nothing of what came before the failure.
    if (const Refusal refusal = readRecords(content, records_); !refusal.reason.isEmpty())
        return refuse(refusal.reason, refusal.line, refusal.column);
    return true;
}

QStringList PurchaseTicketFile::values(int record) const
{
    return records_.value(record);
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
