// The purchase-ticket import: reading files into the work table, the mended handling of files that
// cannot be read, and the posting run with its numbers, new master rows and the item-code pass.
#include "dbgrid.h"
#include "faultinjection.h"
#include "fixedfolders.h"
#include "formats.h"
#include "modalform.h"
#include "masterfixture.h"
#include "testsupport.h"
#include "importposting.h"
#include "importreader.h"
#include "purchaseticketimport.h"

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <ibase.h>

namespace {

// The fifteen values of a ticket line, in file order.
QStringList ticket(const QString& number, const QString& item,
                   const QString& producer = QStringLiteral("Kiss Anna"),
                   const QString& producerCode = QStringLiteral("501"))
{
    return {"2012.09.14", number, item,         "Búza " + item, "T-" + item, "1250,5",   "kg",  "62",
            "77531",      "1001", producerCode, producer,       "Szeged",    "Fő u. 1.", "6720"};
}

// A Records element with one child element per value; the children's names do not matter.
QString record(const QStringList& values, const QString& indent = QString())
{
    // The indent goes before the opening tag, before every child and before the closing tag. With
    // an indent such as "\n  ", each element starts on a new line, which puts blank text between
    // the elements that the reader must not count as values.
    QString xml = indent + "<Records>";
    // Each value gets a child named by its index (v0, v1, …). The first arg fills both %1 places.
    // The value is pasted in unescaped, so a test can hand in markup such as "&town;" or a CDATA
    // section as a value.
    for (int i = 0; i < values.size(); ++i)
        xml += indent + QStringLiteral("  <v%1>%2</v%1>").arg(i).arg(values[i]);
    return xml + indent + "</Records>";
}

// The prolog goes between the declaration and the root, which is where a DOCTYPE or a comment must
// stand. The records are joined with nothing between them and the result is encoded as UTF-8.
QByteArray document(const QStringList& records, const QString& prolog = QString())
{
    return (R"(<?xml version="1.0" encoding="UTF-8"?>)" + prolog + "<dataroot>" + records.join(QString()) +
            "</dataroot>")
        .toUtf8();
}

// The list is taken by value, so the caller's list stays as it was. The index must lie within the
// list, as QList::operator[] requires.
QStringList withValue(QStringList values, int index, const QString& value)
{
    values[index] = value;
    return values;
}

// What a document tree holds for each "Records" element: the trimmed text of every text node under it,
// depth first, walking into elements and entity references. The reader has to give the same values
// without building the tree.
QList<QStringList> recordsOfTheTree(const QByteArray& xml)
{
    // Builds the whole tree, which the reader under test does not do, so that the two ways of
    // reading can be compared.
    QDomDocument document;
    // A file the DOM parser refuses yields no records at all, so the comparison only means
    // something for files it takes.
    if (!document.setContent(xml))
        return {};
    QList<QStringList> records;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("Records"));
    for (int i = 0; i < elements.length(); ++i) {
        QStringList values;
        std::function<void(const QDomNode&)> walk = [&](const QDomNode& node) {
            for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
                // QDom reports a CDATA section as a text node too, so it is excluded here
                // explicitly; the reader skips CDATA in the same way.
                if (child.isText() && !child.isCDATASection()) {
                    QString text = child.nodeValue();
                    while (!text.isEmpty() && text.front().unicode() <= ' ')
                        text.remove(0, 1);
                    while (!text.isEmpty() && text.back().unicode() <= ' ')
                        text.chop(1);
                    values << text;
                } else if (child.isElement() || child.isEntityReference()) {
                    walk(child);
                }
            }
        };
        walk(elements.item(i));
        // elementsByTagName lists elements in document order, so an outer record comes before the
        // records nested in it.
        records << values;
    }
    return records;
}

}

class TestImport : public MasterTest {
    Q_OBJECT

    QTemporaryDir files;

    // Each call rewrites the same file name by default, so every data row and every random variant
    // reuses one file. If the write fails, qFatal ends the whole run, not only the current test.
    QString writeFile(const QByteArray& content, const QString& name = QStringLiteral("tickets.xml"))
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    // Reads the file through "Beolvasás" with a movement type picked.
    void read(TForm25& form, const QString& path)
    {
        // Edit10 is filled because the form holds the picked movement type's code there;
        // pickMovementType shows it set to "10" after a pick. With Edit2 alone set, the buttons
        // refuse to start (see movementTypeIsNeeded).
        form.Edit10->setText(QStringLiteral("1"));
        // Queues the path as the answer to the next file dialog, so the click reads it at once.
        // fileDialog shows what happens when no answer is queued.
        platform->fileAnswers.push_back(path);
        QTest::mouseClick(form.Button5, Qt::LeftButton);
    }

    Rows stored(const QString& sql) { return storedRows(*db, sql); }

    Rows workRows() { return stored(QStringLiteral("SELECT * FROM munka2")); }

    // Replaces the whole work table. The date is parsed with Formats::parseDate and written in ISO
    // form, so it must parse. Every other value is quoted with its commas turned into points, so
    // "1250,5" is stored as '1250.5'. The loop variable is a copy, so the caller's tickets keep
    // their commas.
    void fillWorkTable(const Rows& tickets)
    {
        QStringList statements{QStringLiteral("DELETE FROM munka2")};
        for (const QStringList& t : tickets) {
            QStringList quoted{"'" + Formats::parseDate(t[0])->toString(Qt::ISODate) + "'"};
            for (QString value : t.mid(1))
                quoted << "'" + value.replace(',', '.') + "'";
            statements << "INSERT INTO munka2 VALUES (" + quoted.join(", ") + ")";
        }
        db->exec(statements);
    }

    // "Feladás" with the movement type BE (code 1), as the form shows it after a pick.
    void post(TForm25& form)
    {
        // Sets both the code and the short name that a pick would leave, so the posting passes the
        // movement-type check.
        form.Edit10->setText(QStringLiteral("1"));
        form.Edit2->setText(QStringLiteral("BE"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    // The numbering counter. The first column of the first row is taken, and an empty result gives
    // an empty string.
    QString counter() { return stored(QStringLiteral("SELECT zbizszam FROM bizszam")).value(0).value(0); }

    // Reads the file as the program does and with the full XML reader alone; true when they agree on
    // the outcome, the message and the records, and the flat reader alone takes nothing the full reader
    // reads otherwise.
    static bool compareReadings(const QString& path)
    {
        using Reading = PurchaseTicketFile::TicketReading;
        PurchaseTicketFile full;
        // The full reader's outcome is the reference that the two other readings are measured
        // against.
        const bool fullRead = full.load(path, Reading::FullXml);
        auto same = [&](Reading reading) {
            PurchaseTicketFile file;
            const bool read = file.load(path, reading);
            // FlatOnly may refuse any file without breaking the comparison, because it gives no
            // reason. It has to agree only on the files it does take.
            if (reading == Reading::FlatOnly && !read)
                return true;
            // The error text is compared exactly, so when the Flat reading falls back it must give
            // the full reader's message word for word, including line and column.
            if (read != fullRead || file.errorText() != full.errorText() ||
                file.recordCount() != full.recordCount())
                return false;
            for (int i = 0; i < file.recordCount(); ++i) {
                if (file.values(i) != full.values(i))
                    return false;
            }
            return true;
        };
        // Because of the short-circuit, FlatOnly is not tried when the Flat reading already
        // differs.
        return same(Reading::Flat) && same(Reading::FlatOnly);
    }

    // Messages put their details after a carriage return, as Hiba253 does with the database's
    // text. Keeping only the part before it lets the checks ignore text the database supplies.
    static QStringList firstLines(const QStringList& messages)
    {
        QStringList lines;
        for (const QString& m : messages)
            lines << m.section('\r', 0, 0);
        return lines;
    }

private slots:
    void initTestCase()
    {
        initTestLocale();
        QVERIFY(files.isValid());
    }

    void init()
    {
        startTest();
        connectData();
        // The employee code shows up as bdkod "2" in every line that postingNewRows stores.
        shared().CurrentEmployeeCode = QStringLiteral("2");
    }
    void cleanup() { endTest(); }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<Rows>("expected");
        QTest::addColumn<QStringList>("messages");   // "~text": a message containing the text

        // The second ticket has its own item, producer and producer code, so swapped or repeated
        // rows show up in the comparison.
        const QStringList a = ticket("F1", "101");
        const QStringList b = ticket("F2", "102", "Nagy Béla", "502");
        // The rows come back from the table just as the file gave them: the date in file form and
        // the quantity with a decimal comma, which is how storedRows returns them.
        const QStringList stored = {"2012.09.14", "F1",        "101",    "Búza 101", "T-101",
                                    "1250,5",     "kg",        "62",     "77531",    "1001",
                                    "501",        "Kiss Anna", "Szeged", "Fő u. 1.", "6720"};
        const QStringList storedB = {"2012.09.14", "F2",        "102",    "Búza 102", "T-102",
                                     "1250,5",     "kg",        "62",     "77531",    "1001",
                                     "502",        "Nagy Béla", "Szeged", "Fő u. 1.", "6720"};
        // A reading that stores every record shows only this one message.
        const QStringList done{"Adatok beolvasva. "};

        QTest::newRow("two records, one line")
            << document({record(a), record(b)}) << Rows{stored, storedB} << done;
        QTest::newRow("two records, indented")
            << document({record(a, "\n  "), record(b, "\n\t")}) << Rows{stored, storedB} << done;
        QTest::newRow("records anywhere, in document order")
            << document({"<batch><x>not a record</x>" + record(a) + "</batch>", record(b)})
            << Rows{stored, storedB} << done;
        // mid(9) cuts the leading "<Records>" from the record of the last thirteen values, so the
        // head element supplies the first two. " 2012.09.14 " is trimmed, and the comment after
        // "F1" adds no value, which gives exactly the stored row.
        QTest::newRow("values nested, padded, with comments")
            << document({"<Records><head><d> 2012.09.14 </d><n>F1<!-- ticket --></n></head>" +
                         record(a.mid(2)).mid(9)})
            << Rows{stored} << done;
        // An empty element has no text node, so the record has fourteen values and the later ones
        // move up by one. Position 12 gets "Fő u. 1.", 13 gets "6720" and 14 stays null.
        QTest::newRow("empty element shifts later values")
            << document({record(withValue(a, 12, QString()))})
            << Rows{withValue(withValue(withValue(stored, 12, "Fő u. 1."), 13, "6720"), 14, QString())}
            << done;
        // The CDATA section gives no value, so only fourteen values arrive and the last column
        // stays null.
        QTest::newRow("CDATA is not read") << document({record(withValue(a, 14, "<![CDATA[6720]]>"))})
                                           << Rows{withValue(stored, 14, QString())} << done;
        // &amp; is a character reference, so the producer value stays one value with "&" in it.
        // The entity &town; expands to "Sze" and an element holding "ged", which are two values.
        // Dropping value 13 makes room for them, so "6720" still lands in column 14.
        QStringList viaEntity = withValue(withValue(a, 12, "&town;"), 11, "Kiss &amp; Anna");
        viaEntity.removeAt(13);
        QTest::newRow("entity references walked")
            << document({record(viaEntity)}, "<!DOCTYPE dataroot [<!ENTITY town 'Sze<i>ged</i>'>]>")
            << Rows{withValue(withValue(withValue(stored, 12, "Sze"), 13, "ged"), 11, "Kiss & Anna")} << done;
        // The value lies under dataroot, Records, v3 and 250 levels of n, which is 253 levels
        // deep: just inside the 256-level bound named in unreadableFile_data.
        const QString nested = QString("<n>").repeated(250) + a[3] + QString("</n>").repeated(250);
        QTest::newRow("value nested 250 levels deep")
            << document({record(withValue(a, 3, nested))}) << Rows{stored} << done;
        // The second record has sixteen values, and the message names the 16. The reading stops
        // there, so the third record is not stored, while the first one, already stored, stays.
        // The closing message still follows.
        QTest::newRow("too many values end the reading")
            << document({record(a), record(b + QStringList{"extra"}), record(a)}) << Rows{stored}
            << QStringList{"~16", "Adatok beolvasva. "};
        // Month 13 does not convert to a date. As with a value that is too many, the reading stops
        // at this record.
        QTest::newRow("bad date ends the reading")
            << document({record(a), record(withValue(b, 0, "2012.13.45")), record(a)}) << Rows{stored}
            << QStringList{"~2012.13.45", "Adatok beolvasva. "};
        // A quantity with a unit in it does not convert to a number; the reading ends with the bad
        // text in the message.
        QTest::newRow("bad number ends the reading")
            << document({record(a), record(withValue(b, 5, "12 kg")), record(a)}) << Rows{stored}
            << QStringList{"~12 kg", "Adatok beolvasva. "};
        // Here the values convert but the insert fails. Unlike a conversion error, this skips only
        // that row: the third record is still stored, and the Hiba257 message comes before the
        // closing one.
        QTest::newRow("a row the table refuses is skipped")
            << document({record(a), record(withValue(b, 2, "123456")), record(b)}) << Rows{stored, storedB}
            << QStringList{"Hiba257: XML -böl  INSERT munka2 -be ", "Adatok beolvasva. "};
    }

    void reading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(Rows, expected);
        QFETCH(QStringList, messages);
        // The old row is put in first. Every expected result lacks it, so a reading that gets as
        // far as storing replaces whatever the table held.
        fillWorkTable({ticket("OLD", "9")});

        TForm25 form;
        read(form, writeFile(xml));

        QCOMPARE(workRows(), expected);
        const QStringList shown = firstLines(platform->messageTexts());
        // The number of messages is checked too, so an extra or missing message fails even when
        // every text matches.
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i].startsWith('~'))
                QVERIFY2(shown[i].contains(messages[i].mid(1)), qPrintable(shown[i]));
            else
                QCOMPARE(shown[i], messages[i]);
        }
        // The grid has to show the rows that were just stored, not a view left from before the
        // reading.
        QCOMPARE(form.DBGrid1->model()->rowCount(), expected.size());
    }

    // The sample file of the repository reads and posts as it is.
    void sampleFile()
    {
        TForm25 form;
        // The path comes from the build, so the test reads the repository's sample in place.
        read(form, QStringLiteral(VARNEL_SAMPLE_FILE));
        QCOMPARE(platform->messageTexts(), QStringList{"Adatok beolvasva. "});
        QCOMPARE(workRows().size(), 5);
        post(form);
        QCOMPARE(stored("SELECT count(*) FROM bizmozg"), Rows{{"5"}});
        // The fixture starts with four items, as movementTypeIsNeeded shows, so the sample's five
        // lines bring four new items.
        QCOMPARE(stored("SELECT count(*) FROM cikk"), Rows{{"8"}});
    }

    // A file that cannot be read, or that the reader refuses, is reported with the reason and where it
    // was given up, and leaves the last reading in place.
    void unreadableFile_data()
    {
        QTest::addColumn<QByteArray>("xml");   // empty: no file at all
        QTest::addColumn<QString>("reason");
        // The external entities point at this file, which unreadableFile writes with "6720". A
        // reading that fetched it would store that value instead of refusing the file.
        const QString secret = files.filePath("postcode.txt");
        // For a missing file, the reason checked is the file name itself.
        QTest::newRow("missing") << QByteArray() << "missing.xml";
        QTest::newRow("not well-formed")
            << QByteArray("<dataroot>\n<Records><a>2012.09.14</a>\n</dataroot>") << "(3. sor";
        // Every entity is ten references to the one before it, so &l9; stands for 10^9 copies of
        // l0's four characters: 4·10^9 characters from a file of a few hundred bytes. The whole
        // file is one line, hence "(1. sor".
        QString entities = "<!ENTITY l0 'haha'>";
        for (int i = 1; i < 10; ++i)
            entities += QStringLiteral("<!ENTITY l%1 '%2'>")
                            .arg(i)
                            .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
        QTest::newRow("entity expansion beyond the bound")
            << QByteArray("<!DOCTYPE r [" + entities.toUtf8() + "]><r><Records><a>&l9;</a></Records></r>")
            << "(1. sor";
        // Each reference stays under the reader's bound for one entity; together they expand beyond what
        // the file may add. More references, a few bytes each, would fill gigabytes.
        QTest::newRow("many references beyond the text bound")
            << document({"<Records><a>&big;</a><b>" + QString("&big;").repeated(1000) + "</b></Records>"},
                        "<!DOCTYPE dataroot [<!ENTITY big '" + QString(4000, 'x') + "'>]>")
            << "karakternél több szöveget adnak (1. sor";
        // The refusal names the entity, so the message for a general entity carries "postcode".
        QTest::newRow("external entity")
            << document({record(withValue(ticket("F1", "101"), 14, "&postcode;"))},
                        "<!DOCTYPE dataroot [<!ENTITY postcode SYSTEM 'file://" + secret + "'>]>")
            << "külső entitást deklarál (postcode) (1. sor";
        // A parameter entity is refused just like a general one; its name, p, is in the message.
        QTest::newRow("external parameter entity")
            << document({record(ticket("F1", "101"))},
                        "<!DOCTYPE dataroot [<!ENTITY % p SYSTEM 'file://" + secret + "'> %p;]>")
            << "külső entitást deklarál (p)";
        // A DOCTYPE that points outside the file is refused as a whole, before any record is read.
        QTest::newRow("external DTD")
            << document({record(ticket("F1", "101"))}, "<!DOCTYPE dataroot SYSTEM 'file://" + secret + "'>")
            << "külső DTD-re hivatkozik";
        QTest::newRow("nested 100,000 levels")
            << QByteArray("<dataroot>\n<Records>" + QByteArray("<n>").repeated(100000) + "1" +
                          QByteArray("</n>").repeated(100000) + "</Records></dataroot>")
            << "256 szintnél mélyebben vannak egymásba ágyazva (2. sor, 774. oszlop)";
    }

    void recordsAsTheTreeHasThem_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The tree gives three records: 1, 2, 3 for the outer one, then 2 for the inner one, then
        // 4.
        QTest::newRow("record in a record")
            << document({"<Records><a>1</a><Records><b>2</b></Records><c>3</c>"
                         "</Records><Records><d>4</d></Records>"});
        // Blank and tab-only values trim to nothing. The no-break space is kept, so d gives "y"
        // followed by a no-break space.
        QTest::newRow("blanks, no-break spaces, tabs")
            << document({"<Records><a> </a><b>\u00a0</b><c>\t x \r\n</c><d>&#9;y&#160;</d></Records>"});
        // The comment splits "a" and "b" into separate text nodes, and the CDATA "c" is skipped.
        // The reader has to find the same split.
        QTest::newRow("instructions, comments, CDATA around text")
            << document({"<Records><?pi data?>a<!-- c -->b<![CDATA[c]]>d</Records>"});
        QTest::newRow("entities inside text")
            << document({"<Records><a>&lt;x&gt; &amp;&e; y</a><b>&e;</b></Records>"},
                        "<!DOCTYPE dataroot [<!ENTITY e 'p<q>r</q>s'>]>");
        // The tree matches the name "Records" exactly, so neither the prefixed nor the lower-case
        // element counts as a record.
        QTest::newRow("prefixed and lower-case names")
            << document({"<x:Records xmlns:x='u'><a>1</a></x:Records>"
                         "<records><a>2</a></records>"});
    }

    void recordsAsTheTreeHasThem()
    {
        QFETCH(QByteArray, xml);
        PurchaseTicketFile file;
        // The default reading is the one the program uses, Flat with its fallback.
        QVERIFY(file.load(writeFile(xml)));
        QList<QStringList> records;
        for (int i = 0; i < file.recordCount(); ++i)
            records << file.values(i);
        QCOMPARE(records, recordsOfTheTree(xml));
    }

    // The ticket files the flat reader takes give exactly what the full XML reader gives; every other
    // file goes to the full reader, so its refusal says the same.
    void flatReadingAsTheFullReader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("flat");   // whether the flat reader takes the file
        const QString a = record(ticket("F1", "101"), "\n  ");
        const QByteArray body = "<dataroot>" + a.toUtf8() + "</dataroot>";
        // Rows marked true must be taken by the flat reader alone and read exactly as the full
        // reader reads them.
        QTest::newRow("plain file") << document({a, a}) << true;
        QTest::newRow("no declaration") << body << true;
        // A UTF-8 byte order mark before the declaration is still a plain file.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + document({a}) << true;
        // Quote style, blanks around "=", standalone and a CRLF after the declaration do not send
        // the file to the full reader.
        QTest::newRow("declaration in single quotes, standalone, blanks")
            << "<?xml version = '1.0'\tencoding='utf-8' standalone=\"yes\" ?>\r\n" + body << true;
        QTest::newRow("declaration with the version only") << "<?xml version=\"1.0\"?>" + body << true;
        // Covers everything the flat reader takes in one file: attributes with references, empty
        // elements, comments inside values, CR line ends, blanks before '>' in end tags, and a
        // record nested in a record.
        QTest::newRow("attributes, empty elements, comments, Windows line ends")
            << document({"<!-- head -->\r\n<Records a=\"1\" b='&quot;&lt;x&#62;'>\r\n<v/><v x='2'></v>"
                         "<v>Kiss &amp; Anna\r\nBt.</v><v>a<!-- c -->b</v><v>&#x151;&#337;&apos;</v>"
                         "<Records><w>inner</w ></Records>\r</Records ><!-- tail -->"},
                        "<!-- before -->") +
                   "\r\n<!-- after -->\n"
            << true;
        QTest::newRow("blanks, no-break spaces, tabs")
            << document({"<Records><a> </a><b>\u00a0</b><c>\t x \r\n</c><d>&#9;y&#160;</d></Records>"})
            << true;
        // From here on, every row must be passed on by the flat reader, or refused. The full
        // reader's verdict decides, and compareReadings checks that the program's reading says the
        // same.
        QTest::newRow("Latin-2 declared")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><r><Records><a>\xF5</a></Records></r>")
            << false;
        QTest::newRow("CDATA") << document({"<Records><![CDATA[x]]>y</Records>"}) << false;
        QTest::newRow("processing instruction") << document({"<Records><?pi x?>y</Records>"}) << false;
        // Any DOCTYPE, even one with only an internal entity, goes to the full reader.
        QTest::newRow("DTD") << document({record({"&e;"})}, "<!DOCTYPE dataroot [<!ENTITY e 'x'>]>") << false;
        QTest::newRow("prefixed names") << document({"<x:Records xmlns:x='u'><a>1</a></x:Records>"}) << false;
        QTest::newRow("non-ASCII names") << document({"<Records><érték>1</érték></Records>"}) << false;
        QTest::newRow("version 1.1") << "<?xml version=\"1.1\"?>" + body << false;
        // Inside the declaration, standalone after encoding is the only order the flat reader
        // takes.
        QTest::newRow("standalone before encoding")
            << "<?xml version=\"1.0\" standalone='yes' encoding='UTF-8'?>" + body << false;
        // The rows from here on are not well-formed, so the message the program shows has to be
        // the full reader's, including where the file was given up.
        QTest::newRow("mismatched end tag") << document({"<Records><a>1</b></Records>"}) << false;
        QTest::newRow("unclosed root") << QByteArray("<dataroot><Records><a>1</a></Records>") << false;
        QTest::newRow("second root") << body + "<dataroot/>" << false;
        QTest::newRow("text after the root") << body + " x" << false;
        QTest::newRow("text before the root") << "x" + body << false;
        QTest::newRow("]]> in text") << document({"<Records><a>1]]>2</a></Records>"}) << false;
        QTest::newRow("attribute twice") << document({"<Records a='1' a='2'><a>1</a></Records>"}) << false;
        QTest::newRow("attributes without a blank") << document({"<Records a='1'b='2'/>"}) << false;
        QTest::newRow("< in an attribute") << document({"<Records a='<'/>"}) << false;
        QTest::newRow("control character") << document({"<Records><a>1\x01</a></Records>"}) << false;
        QTest::newRow("character reference to nothing")
            << document({"<Records><a>&#0;</a></Records>"}) << false;
        QTest::newRow("undeclared entity") << document({"<Records><a>&nbsp;</a></Records>"}) << false;
        QTest::newRow("bare ampersand") << document({"<Records><a>Kiss & Anna</a></Records>"}) << false;
        QTest::newRow("broken UTF-8") << QByteArray("<r><Records><a>\xC3</a></Records></r>") << false;
        QTest::newRow("noncharacter") << QByteArray("<r><Records><a>\xEF\xBF\xBE</a></Records></r>") << false;
        // "--" may not appear inside a comment, even with blanks around it.
        QTest::newRow("double hyphen in a comment") << document({"<!-- a -- b -->"}) << false;
        // 300 levels under r lie beyond the 256-level bound.
        QTest::newRow("nested deeper than the bound")
            << QByteArray("<r>" + QByteArray("<n>").repeated(300) + QByteArray("</n>").repeated(300) + "</r>")
            << false;
    }

    void flatReadingAsTheFullReader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, flat);
        const QString path = writeFile(xml);
        PurchaseTicketFile flatOnly;
        // The column states what the flat reader alone does with the file. compareReadings then
        // checks the outcome and records of the readings against the full reader.
        QCOMPARE(flatOnly.load(path, PurchaseTicketFile::TicketReading::FlatOnly), flat);
        QVERIFY(compareReadings(path));
    }

    // Files damaged at random, from a plain file with most of what the flat reader takes: whenever
    // the flat reader takes one, the full reader takes it with the same records, and the reading the
    // program uses always says what the full reader says.
    void flatReadingOfDamagedFiles()
    {
        // The sound file holds most of what the flat reader takes, so the random changes land in
        // comments, attributes, references, nested records and non-ASCII text.
        const QByteArray sound =
            document(
                {"<!-- t -->\r\n<Records a=\"1\" b='&quot;x'>\r\n<v/><v>Kiss &amp; Anna\r\nBt.</v>"
                 "<v>a<!-- c -->b</v><v>&#x151;ő&apos;</v><Records><w>2012.09.14</w ></Records></Records>"}) +
            "\n<!-- end -->";
        // Marks of the syntax, and characters the reader has to check or must pass.
        const QList<QByteArray> marks{"<",  ">",   "/",    "&",         ";",  "\"",        "'",
                                      "=",  "]]>", "<!--", "-->",       "-",  "&amp;",     "&#65;",
                                      "&#", "<a>", "</a>", "<Records>", "?>", "<![CDATA[", "<?p?>"};
        const QList<QByteArray> characters{
            "\x01",         "\xC3",     "\xC5\x91",     "\xEF\xBB\xBF", "x",  "&#32;", "&#xD800;",
            "\xED\xA0\x80", "\xC0\xAF", "\xEF\xBF\xBF", "\t",           "\r", " "};
        const QList<QByteArray> pieces = marks + characters;
        // A fixed seed gives the same 1,500 variants on every run, so a failure repeats.
        QRandomGenerator random(1848);
        int taken = 0;
        for (int variant = 0; variant < 1500; ++variant) {
            QByteArray xml = sound;
            // One or two changes per variant, so most damaged files stay close to the sound one.
            for (int change = 1 + random.bounded(2); change > 0; --change) {
                const int at = random.bounded(int(xml.size()));
                switch (random.bounded(3)) {
                // Removes one to three bytes; a removal running past the end stops at the end.
                case 0: xml.remove(at, 1 + random.bounded(3)); break;
                case 1: xml.insert(at, pieces[random.bounded(int(pieces.size()))]); break;
                // Replaces one byte with a piece, which may be longer than one byte.
                default: xml.replace(at, 1, pieces[random.bounded(int(pieces.size()))]); break;
                }
            }
            const QString path = writeFile(xml);
            PurchaseTicketFile flatOnly;
            if (flatOnly.load(path, PurchaseTicketFile::TicketReading::FlatOnly))
                ++taken;
            // The failing file is printed percent-encoded, with the syntax marks left readable, so
            // it can be added as a data row.
            if (!compareReadings(path))
                QFAIL(
                    qPrintable("differs on: " + QString::fromLatin1(xml.toPercentEncoding(" <>/=&;'\"!-?"))));
        }
        // Both kinds have to occur for the comparison to mean anything.
        QVERIFY2(taken > 150 && taken < 1350, qPrintable(QString::number(taken)));
    }

    void unreadableFile()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // The target of the external entities exists, so a refusal cannot come from a missing
        // target file.
        writeFile("6720", "postcode.txt");
        // With no content, the path points at a file that is never written.
        const QString path = xml.isEmpty() ? files.filePath("missing.xml") : writeFile(xml, "unreadable.xml");
        fillWorkTable({ticket("OLD", "9")});

        TForm25 form;
        read(form, path);

        // A failed reading leaves the work table as the old reading left it: the one row stays.
        QCOMPARE(workRows().size(), 1);
        QCOMPARE(platform->messageTexts().size(), 1);
        const QString shown = platform->messageTexts()[0];
        // The message opens with the quoted path, and the reason follows.
        QVERIFY2(shown.startsWith("A(z) \"" + path + "\" file nem"), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
    }

    void movementTypeIsNeeded_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Beolvasás") << "Button5";
        QTest::newRow("Feladás") << "Button1";
    }

    // A short code typed by hand is not a picked movement type: neither reading nor posting starts, and
    // the rows an earlier reading left stay in the work table, unposted.
    void movementTypeIsNeeded()
    {
        QFETCH(QString, button);
        fillWorkTable({ticket("OLD", "9")});
        TForm25 form;
        // Only the short name is typed, and Edit10 stays empty, which counts as no pick.
        form.Edit2->setText(QStringLiteral("BE"));
        QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(platform->messageTexts(), QStringList{"Nincs megadva mozgásnem!"});
        // Focus goes back to the movement-type field.
        QCOMPARE(form.focusWidget(), form.Edit2);
        // The reading stops before the file dialog would open.
        QVERIFY(platform->fileDialogs.empty());
        QCOMPARE(workRows().size(), 1);
        // The work row stays unposted: no lines, no new items, and the counter still at "0".
        QCOMPARE(stored("SELECT count(*) FROM bizmozg"), Rows{{"0"}});
        QCOMPARE(stored("SELECT count(*) FROM cikk"), Rows{{"4"}});
        QCOMPARE(counter(), QStringLiteral("0"));
    }

    // The dialog opens on the default folder and name; cancelled, it reads the name it holds, which is
    // at first the bare default name in the current folder.
    void fileDialog()
    {
        const QString previous = QDir::currentPath();
        // The current folder is switched, so the bare default name resolves to the file written
        // here.
        QDir::setCurrent(files.path());
        writeFile(document({record(ticket("F1", "101"))}), TForm25::defaultFileName());

        TForm25 form;
        form.Edit10->setText(QStringLiteral("1"));
        // No answer is queued, so the dialog counts as cancelled and the form reads the name it
        // holds.
        QTest::mouseClick(form.Button5, Qt::LeftButton);
        // The folder is restored before any check, so a failing check cannot leave it changed for
        // later tests.
        QDir::setCurrent(previous);

        QCOMPARE(platform->fileDialogs.size(), size_t(1));
        const auto& call = platform->fileDialogs[0];
        QCOMPARE(call.caption, QStringLiteral("Megnyitásra kerülö file neve:"));
        // The dialog's folder argument is the default folder, mapped by localFolder, joined with
        // the default name.
        QCOMPARE(call.folder, QDir(localFolder("C:\\varnel2011\\")).filePath("dravo_varnelhez.xml"));
        QVERIFY(call.filter.startsWith("XML files (*.XML"));
        QCOMPARE(workRows().size(), 1);
        QCOMPARE(platform->messageTexts(), QStringList{"Adatok beolvasva. "});
    }

    void pickMovementType()
    {
        TForm25 form;
        form.Edit2->setText(QStringLiteral("Zab"));
        // The modal run is answered as accepted, so the pick of the dialog's row takes effect.
        platform->modalRuns.push_back([](QDialog*) { return int(QDialog::Accepted); });
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        QCOMPARE(platform->shownDialogs, QStringList{"Form13"});
        // After the pick, the four fields hold the short name, the code, the typed text and the
        // sign.
        QCOMPARE(
            (QStringList{form.Edit2->text(), form.Edit10->text(), form.Edit11->text(), form.Edit35->text()}),
            (QStringList{"ZZ", "10", "Zab", "+"}));
    }

    // New items and partners, consecutive numbers, and nothing twice.
    void postingNewRows()
    {
        // The counter starts at 41, so the three lines take 42, 43 and 44.
        db->exec({"UPDATE bizszam SET zbizszam = '41'"});
        fillWorkTable({ticket("F1", "601"), ticket("F1", "602", "Nagy Béla", "502"), ticket("F2", "603")});
        {
            TForm25 form;
            post(form);
            // The form shows the last number it gave out.
            QCOMPARE(form.Edit3->text(), QStringLiteral("44"));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(platform->messageTexts(), QStringList{"Adatátvétel  -feladás- befejezödött "});
        // brkelt holds the date of the posting, not the ticket's date.
        const QString today = QDate::currentDate().toString("yyyy.MM.dd");
        // bszoveg is the producer's name, and beredeti is "F.jegy: " with the ticket number. bpkod
        // is the ticket's producer code, and bdkod is the employee code "2" set in init. The new
        // items are coded 11, 12 and 13 in line order.
        QCOMPARE(
            stored("SELECT bbszam, bckod, bcikkszam, bbizdatum, bmkod, bmnem, bear, bmenov, bmecsok, bertnov,"
                   " bertcsok, btetel, beredeti, bszoveg, bpkod, bdkod, bfeladott, brkelt, brkod"
                   " FROM bizmozg ORDER BY bbszam"),
            (Rows{{"42", "11", "601", "2012.09.14", "1", "BE", "62", "1250,5", "0", "77531", "0", "T-601",
                   "F.jegy: F1", "Kiss Anna", "501", "2", "", today, ""},
                  {"43", "12", "602", "2012.09.14", "1", "BE", "62", "1250,5", "0", "77531", "0", "T-602",
                   "F.jegy: F1", "Nagy Béla", "502", "2", "", today, ""},
                  {"44", "13", "603", "2012.09.14", "1", "BE", "62", "1250,5", "0", "77531", "0", "T-603",
                   "F.jegy: F2", "Kiss Anna", "501", "2", "", today, ""}}));
        QCOMPARE(counter(), QStringLiteral("44"));
        // A new item gets a single blank as cmeret, the unit from the ticket, and the ticket text
        // from column 4.
        QCOMPARE(
            stored("SELECT ckod, cszam, cmegn, cmeret, cme, cvtsz, cbizonylat FROM cikk WHERE cszam > '600'"
                   " ORDER BY cszam"),
            (Rows{{"11", "601", "Búza 601", " ", "kg", "1001", "T-601"},
                  {"12", "602", "Búza 602", " ", "kg", "1001", "T-602"},
                  {"13", "603", "Búza 603", " ", "kg", "1001", "T-603"}}));
        // Three lines but only two partners: the third line's producer reuses partner 501, made by
        // the first line.
        QCOMPARE(
            stored(
                "SELECT pkod, pnev, pirszam, phelyseg, putca FROM partner WHERE pkod > '500' ORDER BY pkod"),
            (Rows{{"501", "Kiss Anna", "6720", "Szeged", "Fő u. 1."},
                  {"502", "Nagy Béla", "6720", "Szeged", "Fő u. 1."}}));

        // The same work rows again: already posted, so no line and no number.
        platform->clearMessages();
        TForm25 again;
        // Posting the same work rows again stores no line, takes no number and leaves Edit3 empty.
        post(again);
        QCOMPARE(stored("SELECT count(*) FROM bizmozg"), Rows{{"3"}});
        QCOMPARE(counter(), QStringLiteral("44"));
        QCOMPARE(again.Edit3->text(), QString());
    }

    void postingKnownMasterData()
    {
        // Item 100 exists (code 2); "Barack" is partner 1, here under the ticket's code 77; the second
        // line of ticket F1 repeats item 100.
        fillWorkTable({ticket("F1", "100", "Barack", "77"), withValue(ticket("F1", "100"), 4, "T-other")});
        TForm25 form;
        post(form);
        // Only one line is stored. It takes the existing item's code 2 and keeps the ticket's
        // partner code 77, not the partner's own code.
        QCOMPARE(stored("SELECT bbszam, bckod, bcikkszam, bpkod, bszoveg FROM bizmozg"),
                 (Rows{{"1", "2", "100", "77", "Barack"}}));
        QCOMPARE(stored("SELECT count(*) FROM cikk"), Rows{{"4"}});
        QCOMPARE(stored("SELECT count(*) FROM partner"), Rows{{"4"}});
        // The counter started at "0" (see movementTypeIsNeeded), so one number was used.
        QCOMPARE(counter(), QStringLiteral("1"));
    }

    // A row whose line the database refuses takes back its own item, partner and number, and only them;
    // the message gives the trigger's own text.
    void failingRowStandsAlone()
    {
        db->exec({"CREATE EXCEPTION refused 'A 666-os cikk nem vehető át.'"});
        db->exec({"CREATE TRIGGER refuse_666 FOR bizmozg BEFORE INSERT AS BEGIN "
                  "IF (NEW.bcikkszam = '666') THEN EXCEPTION refused; END"});
        fillWorkTable({ticket("F1", "601"), ticket("F2", "666", "Nagy Béla", "502"), ticket("F3", "603")});
        TForm25 form;
        post(form);
        // The message's first line names the step, and after the carriage return comes the
        // exception's own text.
        QCOMPARE(platform->messageTexts(),
                 (QStringList{"Hiba253: Feladás XML -böl INSERT a bizmozg \rAz adatbázis elutasította: A "
                              "666-os cikk nem vehető át.",
                              "Adatátvétel  -feladás- befejezödött "}));
        // The refused line gives its number back: 603 takes number 2 and item code 12, so no
        // number or code is skipped.
        QCOMPARE(stored("SELECT bbszam, bcikkszam, bckod FROM bizmozg ORDER BY bbszam"),
                 (Rows{{"1", "601", "11"}, {"2", "603", "12"}}));
        QCOMPARE(counter(), QStringLiteral("2"));
        QCOMPARE(stored("SELECT count(*) FROM cikk WHERE cszam = '666'"), Rows{{"0"}});
        QCOMPARE(stored("SELECT count(*) FROM partner WHERE pnev = 'Nagy Béla'"), Rows{{"0"}});
    }

    // Tickets with a negative quantity that take their item's stock on their date below zero are
    // posted all the same and counted in the closing message; the ones that leave it at or above zero
    // are not. Item 100 has no lines; 601 is new.
    void postingCountsLinesBelowZero()
    {
        // The existing line of item 100 is dated the 15th, one day after the tickets, so it lies
        // outside the stock on their date.
        db->exec({"INSERT INTO bizmozg (bbszam, bcikkszam, bbizdatum, bmenov, bmecsok) "
                  "VALUES ('1', '100', '2012-09-15', 5, 0)",
                  "UPDATE bizszam SET zbizszam = '1'"});
        // Item 601 gets +1250,5, then -1250,5, which leaves its stock at exactly zero, then -0,5.
        // Item 100 gets -1, then +3.
        fillWorkTable({ticket("F1", "601"), withValue(ticket("F2", "601"), 5, "-1250,5"),
                       withValue(ticket("F3", "601"), 5, "-0,5"), withValue(ticket("F4", "100"), 5, "-1"),
                       withValue(ticket("F5", "100"), 5, "3")});
        TForm25 form;
        post(form);
        QCOMPARE(platform->messageTexts(),
                 QStringList{"Adatátvétel  -feladás- befejezödött \rA feladott tételek közül 2 a tétel "
                             "keltekor nulla alá vitte a cikk készletét."});
        // All five lines are stored, the ones below zero included, with numbers after the existing
        // 1.
        QCOMPARE(stored("SELECT bcikkszam, bmenov FROM bizmozg WHERE bbszam > '1' ORDER BY bbszam"),
                 (Rows{{"601", "1250,5"}, {"601", "-1250,5"}, {"601", "-0,5"}, {"100", "-1"}, {"100", "3"}}));
    }

    // A counter that cannot be advanced stores no line: two lines never share a number.
    void counterFailureStoresNoLine()
    {
        // A counter that is not a number cannot be advanced.
        db->exec({"UPDATE bizszam SET zbizszam = 'x'"});
        fillWorkTable({ticket("F1", "601"), ticket("F2", "100")});
        TForm25 form;
        post(form);
        // Each of the two lines reports its own Hiba254, and the closing message still follows.
        QCOMPARE(firstLines(platform->messageTexts()),
                 (QStringList{"Hiba254:  UPDATE Sorszam -ba ", "Hiba254:  UPDATE Sorszam -ba ",
                              "Adatátvétel  -feladás- befejezödött "}));
        QCOMPARE(stored("SELECT count(*) FROM bizmozg"), Rows{{"0"}});
        QCOMPARE(stored("SELECT count(*) FROM cikk"), Rows{{"4"}});
    }

    // Every line of an item number with a short code gets the item's first code (code order); lines of
    // an unknown item number, or of an item without a code, keep theirs.
    void itemCodePass()
    {
        // Item 100 now has two codes: the fixture's "2" and "11". Codes sort as text, so "11"
        // comes first and is the one given out.
        db->exec({"INSERT INTO cikk (ckod, cszam) VALUES ('11', '100')",
                  "INSERT INTO cikk (ckod, cszam) VALUES (NULL, '500')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('1', '100', '')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('2', '100', 'ABCDE')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('3', '200', 'XYZQW')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('4', '999', '7')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('5', '', '5')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('6', '500', '3')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('7', NULL, NULL)",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('8', '300', NULL)",
                  "UPDATE bizszam SET zbizszam = '8'"});
        // An empty work table makes the posting run only the item-code pass.
        fillWorkTable({});
        TForm25 form;
        post(form);
        // Rows 1 and 2 take "11". Row 3's item 200 has no item row, row 4's item 999 is unknown,
        // row 5 has no item number, and row 6's item 500 has a null code, so all four keep theirs.
        // Row 7 stays null, shown as "", and row 8's item 300 takes "1" from the fixture's items.
        QCOMPARE(stored("SELECT bbszam, bckod FROM bizmozg ORDER BY bbszam"), (Rows{{"1", "11"},
                                                                                    {"2", "11"},
                                                                                    {"3", "XYZQW"},
                                                                                    {"4", "7"},
                                                                                    {"5", "5"},
                                                                                    {"6", "3"},
                                                                                    {"7", ""},
                                                                                    {"8", "1"}}));
        QCOMPARE(platform->messageTexts(), QStringList{"Adatátvétel  -feladás- befejezödött "});
    }

    // A connection lost during the item-code pass ends it with the one lost-connection message; the
    // pass's later updates must not each report a dead transaction, and nothing of the pass is stored.
    void itemCodePassMeetsALostConnection()
    {
        db->exec({"INSERT INTO cikk (ckod, cszam) VALUES ('11', '100')",
                  "INSERT INTO cikk (ckod, cszam) VALUES ('12', '200')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('1', '100', '')",
                  "INSERT INTO bizmozg (bbszam, bcikkszam, bckod) VALUES ('2', '200', '')"});
        // The pass's read is the first statement, its first update the second.
        FaultInjection::failAt(FaultInjection::Point::Statement, 2, QStringLiteral("Error writing data"),
                               isc_network_error);
        // The pass is called on its own, so the only statements are its own.
        TicketPosting::fillItemCodes();
        // Disarmed before the checks, so their queries run normally.
        FaultInjection::disarm();
        const QStringList messages = platform->messageTexts();
        // Only one message, the lost-connection one; none for the updates that follow.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("Hiba255:")), qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QStringLiteral("Megszakadt a kapcsolat")),
                 qPrintable(messages.first()));
        // Neither row took a code, so the pass left nothing stored.
        QCOMPARE(stored("SELECT bbszam, bckod FROM bizmozg ORDER BY bbszam"), (Rows{{"1", ""}, {"2", ""}}));
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
