/*
 * Builds small OOXML packages in memory, writes and reads them as ZIP files through libzip, and
 * checks that an edited package is still sound. A package is an ordered list of name and bytes:
 * makePackage creates it, setEntry alters it and writePackage stores it. The readers mostly start
 * from readPackage, which gives an empty list on failure, so an unreadable file looks like one
 * without entries. packageProblems compares a source with an output and returns one text per
 * fault, none when the output passes.
 */
#include "support/ooxmltestpackage.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>

#include <zip.h>

namespace packagetest {

namespace {

// These names are used both to build packages and to check them, so a changed value moves both
// sides together.
const QString kTypesNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString kRelsNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kCustomNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/custom-properties");
const QString kVtNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
const QString kOfficeDocumentType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString kCustomType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties");
const QString kCustomContentType
    = QStringLiteral("application/vnd.openxmlformats-officedocument.custom-properties+xml");
const QString kFmtId = QStringLiteral("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The value declared for the main part in [Content_Types].xml; it has to match the part that
// mainPart names for the same kind.
QString mainContentType(Kind kind)
{
    switch (kind) {
    case Kind::WordProcessing:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    case Kind::Spreadsheet:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    case Kind::Presentation:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml");
    }
    return QString();
}

// Each item must hold Id, Type and Target in that order. The values go in unescaped, so they must
// not contain quotes, ampersands or angle brackets. An empty list gives a valid root element
// without children.
QByteArray relationshipsXml(const QList<QStringList>& relationships)
{
    QByteArray xml = kDeclaration + "<Relationships xmlns=\"" + kRelsNs.toUtf8() + "\">";
    for (const QStringList& item : relationships)
        xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                   .arg(item[0], item[1], item[2])
                   .toUtf8();
    return xml + "</Relationships>";
}

// Part names are compared without regard to case, so "docProps/Custom.xml" and
// "docProps/custom.xml" share one key.
QString nameKey(const QString& name)
{
    return name.toLower();
}

// Returns the name as the package spells it, since entry() matches exactly and would miss a
// differently cased one. The result is null when there is no such part.
QString customEntryName(const Entries& entries)
{
    for (const auto& item : entries) {
        if (nameKey(item.first) == QLatin1String("docprops/custom.xml"))
            return item.first;
    }
    return QString();
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::WordProcessing:
        return QStringLiteral("WordProcessing");
    case Kind::Spreadsheet:
        return QStringLiteral("Spreadsheet");
    case Kind::Presentation:
        return QStringLiteral("Presentation");
    }
    return QString();
}

// Given without a leading slash, as ZIP entries and relationship targets use it here; the content
// types add the slash themselves.
QString mainPart(Kind kind)
{
    switch (kind) {
    case Kind::WordProcessing:
        return QStringLiteral("word/document.xml");
    case Kind::Spreadsheet:
        return QStringLiteral("xl/workbook.xml");
    case Kind::Presentation:
        return QStringLiteral("ppt/presentation.xml");
    }
    return QString();
}

// The properties are written as given, without checking pids or names, so a test can also build a
// part with repeated or too small pids.
QByteArray customPropsXml(const QList<CustomProperty>& properties)
{
    QByteArray xml
        = kDeclaration + "<Properties xmlns=\"" + kCustomNs.toUtf8() + "\" xmlns:vt=\"" + kVtNs.toUtf8() + "\">";
    for (const CustomProperty& property : properties) {
        // The four values are filled in by a single arg call, so a property name that itself
        // contains "%4" is left alone. Chained calls would replace it with the value. Name and
        // value are escaped, as either may hold markup characters.
        xml += QStringLiteral("<property fmtid=\"%1\" pid=\"%2\" name=\"%3\"><vt:lpwstr>%4</vt:lpwstr></property>")
                   .arg(kFmtId, QString::number(property.pid), property.name.toHtmlEscaped(),
                       property.value.toHtmlEscaped())
                   .toUtf8();
    }
    return xml + "</Properties>";
}

Entries makePackage(Kind kind, const QList<CustomProperty>& customProps)
{
    // A custom part needs three things in step: its content type, its relationship and the entry
    // itself. An empty list leaves out all three; having only some of them is what packageProblems
    // reports.
    const bool withCustom = !customProps.isEmpty();
    QByteArray types = kDeclaration + "<Types xmlns=\"" + kTypesNs.toUtf8() + "\">"
        + "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        + "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        + QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
              .arg(mainPart(kind), mainContentType(kind))
              .toUtf8()
        + "<Override PartName=\"/docProps/core.xml\" "
          "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        + "<Override PartName=\"/docProps/app.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
    // The default for the xml extension is plain application/xml, so the worksheet needs an
    // override of its own.
    if (kind == Kind::Spreadsheet)
        types += "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (withCustom)
        types += "<Override PartName=\"/docProps/custom.xml\" ContentType=\"" + kCustomContentType.toUtf8() + "\"/>";
    types += "</Types>";

    QList<QStringList> relationships = {
        { QStringLiteral("rId1"), kOfficeDocumentType, mainPart(kind) },
        { QStringLiteral("rId2"),
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
            QStringLiteral("docProps/core.xml") },
        { QStringLiteral("rId3"),
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"),
            QStringLiteral("docProps/app.xml") },
    };
    if (withCustom)
        relationships.append({ QStringLiteral("rId4"), kCustomType, QStringLiteral("docProps/custom.xml") });

    Entries entries;
    // The list order is the order in the archive, which writePackage keeps, so the content types
    // come first.
    entries.append({ QStringLiteral("[Content_Types].xml"), types });
    entries.append({ QStringLiteral("_rels/.rels"), relationshipsXml(relationships) });
    entries.append({ QStringLiteral("docProps/core.xml"),
        kDeclaration
            + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
              "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Sample</dc:title>"
              "</cp:coreProperties>" });
    entries.append({ QStringLiteral("docProps/app.xml"),
        kDeclaration
            + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-"
              "properties\"><Application>Tests</Application></Properties>" });
    switch (kind) {
    case Kind::WordProcessing:
        entries.append({ mainPart(kind),
            kDeclaration
                + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                  "<w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p></w:body></w:document>" });
        break;
    case Kind::Spreadsheet:
        entries.append({ mainPart(kind),
            kDeclaration
                + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" });
        // This rId1 answers the r:id in the workbook above. Ids are unique only within one
        // relationships part, so it does not clash with the rId1 in _rels/.rels.
        entries.append({ QStringLiteral("xl/_rels/workbook.xml.rels"),
            relationshipsXml({ { QStringLiteral("rId1"),
                QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/worksheet"),
                QStringLiteral("worksheets/sheet1.xml") } }) });
        entries.append({ QStringLiteral("xl/worksheets/sheet1.xml"),
            kDeclaration
                + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Hello</t></is></c></row>"
                  "</sheetData></worksheet>" });
        break;
    case Kind::Presentation:
        entries.append({ mainPart(kind),
            kDeclaration
                + "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                  "<p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
                  "</p:presentation>" });
        // The presentation has no slides and so nothing to relate to; the part is present but
        // empty.
        entries.append({ QStringLiteral("ppt/_rels/presentation.xml.rels"), relationshipsXml({}) });
        break;
    }
    if (withCustom)
        entries.append({ QStringLiteral("docProps/custom.xml"), customPropsXml(customProps) });
    return entries;
}

// Replaces, adds or removes by exact name. Null bytes remove the entry, while empty but non-null
// bytes store one of length zero; removing an absent name does nothing. A new name goes to the
// end.
void setEntry(Entries& entries, const QString& name, const QByteArray& bytes)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].first == name) {
            if (bytes.isNull())
                entries.removeAt(i);
            else
                entries[i].second = bytes;
            // Only the first match is touched. Leaving at once also keeps the loop from skipping
            // an entry after removeAt shifts the rest down.
            return;
        }
    }
    if (!bytes.isNull())
        entries.append({ name, bytes });
}

// Gives false on any failure. Names in stored are matched exactly and kept uncompressed; the other
// entries get the library's default compression.
bool writePackage(const QString& path, const Entries& entries, const QSet<QString>& stored)
{
    int error = 0;
    // Truncating drops what an existing file held, so no old entries survive beside the new ones.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& item : entries) {
        // The source only points at the bytes and does not own them. They are read in zip_close,
        // so entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, item.second.constData(), zip_uint64_t(item.second.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, item.first.toUtf8().constData(), source, 0) : -1;
        // Once added, a source belongs to the archive; it is ours to free only when adding failed.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (stored.contains(item.first))
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be released.
        zip_discard(archive);
        return false;
    }
    return true;
}

// All or nothing: a file that cannot be opened, fails libzip's consistency check or has one
// unreadable entry gives an empty list, never a partial one. A caller cannot tell this from an
// archive without entries.
Entries readPackage(const QString& path)
{
    Entries entries;
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !file) {
            // The file may have opened although the stat call failed, so it is closed before
            // giving up.
            if (file)
                zip_fclose(file);
            entries.clear();
            break;
        }
        QByteArray bytes(int(stat.size), '\0');
        // An empty entry is not read at all; 0 then equals its size and the check below lets it
        // through.
        const zip_int64_t read = stat.size ? zip_fread(file, bytes.data(), stat.size) : 0;
        zip_fclose(file);
        // Catches both a read error, which is -1, and an entry shorter than the directory
        // promises.
        if (read != zip_int64_t(stat.size)) {
            entries.clear();
            break;
        }
        entries.append({ QString::fromUtf8(stat.name), bytes });
    }
    // Nothing was changed, so the archive is released without the writing that zip_close could do.
    zip_discard(archive);
    return entries;
}

// Matches the exact spelling and takes the first of several equal names. A missing entry gives
// null bytes, which the XML readers here then fail to parse, so they need no separate check.
QByteArray entry(const Entries& entries, const QString& name)
{
    for (const auto& item : entries) {
        if (item.first == name)
            return item.second;
    }
    return QByteArray();
}

// Describes how each entry lies in the archive, so that two files can be compared without
// unpacking. Content packed again with another method shows a different text although its checksum
// is the same. An archive that cannot be opened gives an empty hash, and a repeated name keeps its
// last entry.
QHash<QString, QString> entryStorage(const QString& path)
{
    QHash<QString, QString> storage;
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return storage;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // An uncompressed entry holding "Hello" starts with "method 0 size 5": the size is the
        // packed one, while the checksum is that of the unpacked content.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0)
            storage.insert(QString::fromUtf8(stat.name),
                QStringLiteral("method %1 size %2 crc %3").arg(stat.comp_method).arg(stat.comp_size).arg(stat.crc));
    }
    zip_discard(archive);
    return storage;
}

// Reads leniently, in document order: every child of the root counts as a property, its value is
// the text of the first element inside, and a pid that is no number becomes 0. Strict checks are
// left to packageProblems. A missing or unreadable part gives an empty list.
QList<CustomProperty> readCustomProps(const QString& path)
{
    const Entries entries = readPackage(path);
    QDomDocument document;
    QList<CustomProperty> properties;
    if (!document.setContent(entry(entries, customEntryName(entries))))
        return properties;
    const QDomElement root = document.documentElement();
    for (QDomElement item = root.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        properties.append({ item.attribute(QStringLiteral("name")), item.attribute(QStringLiteral("pid")).toLongLong(),
            item.firstChildElement().text() });
    return properties;
}

// Pairs of Id and Target in document order, for the package-level relationships only. A list
// rather than a hash keeps repeated Ids visible.
QList<QPair<QString, QString>> readRelationships(const QString& path)
{
    QDomDocument document;
    QList<QPair<QString, QString>> relationships;
    if (!document.setContent(entry(readPackage(path), QStringLiteral("_rels/.rels"))))
        return relationships;
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement())
        relationships.append({ item.attribute(QStringLiteral("Id")), item.attribute(QStringLiteral("Target")) });
    return relationships;
}

// Collects faults instead of stopping at the first, so one run shows them all; only an unreadable
// output ends it early. Names in mayChange are matched exactly. An unreadable source counts as
// having no entries, so the output's entries outside mayChange and the custom part come back as
// unexpected.
QStringList packageProblems(const QString& source, const QString& output, const QSet<QString>& mayChange)
{
    QStringList problems;
    const Entries before = readPackage(source);
    const Entries after = readPackage(output);
    if (after.isEmpty())
        return { QStringLiteral("output is no consistent ZIP package") };

    // Maps the lower-case key to the spelling in the output. It serves the duplicate check here,
    // the relationship targets and the comparison with the source.
    QHash<QString, QString> names;
    for (const auto& item : after) {
        const QString key = nameKey(item.first);
        if (names.contains(key))
            problems << QStringLiteral("entries %1 and %2 differ only in case").arg(names.value(key), item.first);
        names.insert(key, item.first);
    }
    // When it is empty the checks go on, and the missing part also shows as undeclared and
    // unreadable.
    const QString customName = customEntryName(after);
    if (customName.isEmpty())
        problems << QStringLiteral("no custom-properties part");

    // Content types, read with namespaces so the default namespace is checked too.
    QDomDocument types;
    if (!types.setContent(entry(after, QStringLiteral("[Content_Types].xml")), true)
        || types.documentElement().localName() != QLatin1String("Types")
        || types.documentElement().namespaceURI() != kTypesNs) {
        problems << QStringLiteral("content types unreadable");
    } else {
        int declared = 0;
        QSet<QString> partNames;
        // Elements are picked by their tag name, prefix included, so an override written with a
        // prefix is passed over and does not count as a declaration.
        for (QDomElement item = types.documentElement().firstChildElement(QStringLiteral("Override")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("Override"))) {
            const QString partName = item.attribute(QStringLiteral("PartName")).toLower();
            if (partNames.contains(partName))
                problems << QStringLiteral("part %1 declared twice").arg(partName);
            partNames.insert(partName);
            if (item.namespaceURI() != kTypesNs)
                problems << QStringLiteral("override outside the content-types namespace");
            // Both sides are lower-case and carry the slash: "/docProps/custom.xml" is compared as
            // "/docprops/custom.xml". The content type itself has to match exactly.
            if (partName == QLatin1Char('/') + nameKey(customName)
                && item.attribute(QStringLiteral("ContentType")) == kCustomContentType)
                ++declared;
        }
        // None and two are both faults, hence a count instead of a flag.
        if (declared != 1)
            problems << QStringLiteral("custom part declared %1 times").arg(declared);
    }

    QDomDocument relationships;
    if (!relationships.setContent(entry(after, QStringLiteral("_rels/.rels")), true)
        || relationships.documentElement().localName() != QLatin1String("Relationships")
        || relationships.documentElement().namespaceURI() != kRelsNs) {
        problems << QStringLiteral("package relationships unreadable");
    } else {
        QSet<QString> ids;
        int customRelationships = 0;
        int mainRelationships = 0;
        for (QDomElement item = relationships.documentElement().firstChildElement(); !item.isNull();
             item = item.nextSiblingElement()) {
            const QString id = item.attribute(QStringLiteral("Id"));
            const QString type = item.attribute(QStringLiteral("Type"));
            QString target = item.attribute(QStringLiteral("Target"));
            // Seen from the package root, "/docProps/custom.xml" and "docProps/custom.xml" are the
            // same part, and entry names have no leading slash.
            if (target.startsWith(QLatin1Char('/')))
                target = target.mid(1);
            if (ids.contains(id))
                problems << QStringLiteral("relationship Id %1 repeats").arg(id);
            ids.insert(id);
            if (item.namespaceURI() != kRelsNs)
                problems << QStringLiteral("relationship outside the relationships namespace");
            // Each target must exist in the output, ignoring case, so a link to a removed part is
            // found whatever its type.
            if (!names.contains(nameKey(target)))
                problems << QStringLiteral("relationship %1 targets missing part %2").arg(id, target);
            if (type == kCustomType) {
                ++customRelationships;
                if (nameKey(target) != nameKey(customName))
                    problems << QStringLiteral("custom relationship targets %1").arg(target);
            }
            if (type == kOfficeDocumentType)
                ++mainRelationships;
        }
        if (customRelationships != 1)
            problems << QStringLiteral("%1 custom-properties relationships").arg(customRelationships);
        if (mainRelationships != 1)
            problems << QStringLiteral("%1 main document relationships").arg(mainRelationships);
    }

    QDomDocument custom;
    const QByteArray customBytes = entry(after, customName);
    QDomDocument plainCustom;
    // Parsed twice on purpose. With namespaces on, the elements resolve to their URIs; with them
    // off, the xmlns declarations stay readable as attributes. The second copy shows the prefixes
    // as written: a part using x: instead of vt: for the same URI passes the first view and fails
    // the second.
    if (!custom.setContent(customBytes, true) || !plainCustom.setContent(customBytes)) {
        problems << QStringLiteral("custom part unreadable");
    } else {
        const QDomElement root = custom.documentElement();
        const QDomElement plainRoot = plainCustom.documentElement();
        if (root.localName() != QLatin1String("Properties") || root.namespaceURI() != kCustomNs
            || plainRoot.tagName() != QLatin1String("Properties")
            || plainRoot.attribute(QStringLiteral("xmlns")) != kCustomNs
            || plainRoot.attribute(QStringLiteral("xmlns:vt")) != kVtNs)
            problems << QStringLiteral("custom part namespaces differ");
        QSet<qint64> pids;
        QSet<QString> propertyNames;
        for (QDomElement item = root.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            bool numeric = false;
            // Text that is no number gives 0, and numeric tells it apart; the message quotes the
            // raw attribute so that the bad text can be seen.
            const qint64 pid = item.attribute(QStringLiteral("pid")).toLongLong(&numeric);
            const QString name = item.attribute(QStringLiteral("name"));
            if (item.localName() != QLatin1String("property") || item.namespaceURI() != kCustomNs)
                problems << QStringLiteral("unexpected element %1").arg(item.tagName());
            // A pid must be a number, at least 2 and not used before. With 2, 3 and 3 the third
            // property is reported, with 1 already the first.
            if (!numeric || pid < 2 || pids.contains(pid))
                problems << QStringLiteral("property %1 has pid %2").arg(name, item.attribute(QStringLiteral("pid")));
            if (propertyNames.contains(name))
                problems << QStringLiteral("property %1 repeats").arg(name);
            if (item.attribute(QStringLiteral("fmtid")) != kFmtId)
                problems
                    << QStringLiteral("property %1 has fmtid %2").arg(name, item.attribute(QStringLiteral("fmtid")));
            // Only the first element inside a property is examined, and it has to be a string
            // value.
            const QDomElement value = item.firstChildElement();
            if (value.localName() != QLatin1String("lpwstr") || value.namespaceURI() != kVtNs)
                problems << QStringLiteral("property %1 holds no vt:lpwstr").arg(name);
            // Recorded after the checks, or each property would count as its own duplicate.
            pids.insert(pid);
            propertyNames.insert(name);
        }
    }

    // Everything outside mayChange must survive with the same bytes and the same spelling. Adding
    // a custom part edits [Content_Types].xml and _rels/.rels, so a caller expecting that lists
    // both; an existing custom part that is to be rewritten must be listed as well.
    for (const auto& item : before) {
        if (mayChange.contains(item.first))
            continue;
        const QString key = nameKey(item.first);
        // Looked up without case, so an entry renamed from "word/Document.xml" to
        // "word/document.xml" is reported as changed rather than lost.
        if (!names.contains(key))
            problems << QStringLiteral("entry %1 lost").arg(item.first);
        else if (entry(after, names.value(key)) != item.second || names.value(key) != item.first)
            problems << QStringLiteral("entry %1 changed").arg(item.first);
    }
    for (const auto& item : after) {
        // The custom part may always be new. Any other entry must be listed in mayChange or stand
        // in the source under exactly this name.
        bool known = nameKey(item.first) == nameKey(customName) || mayChange.contains(item.first);
        for (const auto& old : before)
            known = known || old.first == item.first;
        if (!known)
            problems << QStringLiteral("unexpected entry %1").arg(item.first);
    }
    return problems;
}

} // namespace packagetest
