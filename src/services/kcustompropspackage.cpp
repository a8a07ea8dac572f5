#include "services/kcustompropspackage.h"

#include "services/kcustompropszipfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace kpivra {
namespace KCustomPropsHelper {

namespace {

const char kContentTypesName[] = "[Content_Types].xml";
const char kCustomPropsName[] = "docProps/custom.xml";
const char kRelationshipsName[] = "_rels/.rels";

const QString kCustomNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/custom-properties");
const QString kFmtId = QStringLiteral("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
const QString kVtNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
const QString kCustomPropsType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties");
const QString kOfficeDocumentType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString kCorePropsType
    = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
const QString kExtendedPropsType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties");
const QString kCustomPropsContentType
    = QStringLiteral("application/vnd.openxmlformats-officedocument.custom-properties+xml");
const QString kCorePropsContentType = QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml");
const QString kExtendedPropsContentType
    = QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml");

const QByteArray kFallbackCustomProps
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"QLOProductBuildVer\">"
      "<vt:lpwstr>2052-11.1.0.9912</vt:lpwstr></property></Properties>";

const int kCodeCopy = 2;
const int kCodeFormat = 3;
const int kCodeZip = 4;

KModifyCustomPropsErrorInfo errorInfo(int code, const QString& desc)
{
    KModifyCustomPropsErrorInfo info;
    info.code = code;
    info.desc = desc;
    return info;
}

KModifyCustomPropsErrorInfo formatError()
{
    return errorInfo(kCodeFormat, QStringLiteral("format error, could not find [Content_Types].xml."));
}

// Discards the package unless it was closed.
class ZipArchive {
public:
    explicit ZipArchive(zip_t* archive)
        : m_archive(archive)
    {
    }
    ~ZipArchive()
    {
        if (m_archive)
            zip_discard(m_archive);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    zip_t* get() const { return m_archive; }
    // zip_close frees the package on success only; on failure the destructor discards it.
    bool close()
    {
        if (zip_close(m_archive) != 0)
            return false;
        m_archive = nullptr;
        return true;
    }

private:
    zip_t* m_archive;
};

// The package over source (which it takes), or null with errorText set.
zip_t* openPackage(zip_source_t* source, int flags, zip_error_t* error, QString& errorText)
{
    zip_t* archive = source ? zip_open_from_source(source, flags, error) : nullptr;
    if (!archive) {
        if (source)
            zip_source_free(source);
        errorText = QString::fromUtf8(zip_error_strerror(error));
    }
    return archive;
}

zip_t* openPackageToRead(const QString& path, QString& errorText)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = openPackage(createZipReadSource(path, &error), ZIP_RDONLY, &error, errorText);
    zip_error_fini(&error);
    return archive;
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

zip_int64_t locateEntry(zip_t* archive, const char* name)
{
    return zip_name_locate(archive, name, ZIP_FL_NOCASE);
}

// A part's inflated bytes; error is set (and bytes empty) when the part is there but cannot be
// read within the size limit. A missing or empty part gives empty bytes and no error.
struct PartBytes {
    QByteArray bytes;
    QString error;
};

// Reads no more than the declared size, which is checked against the limit first; libzip fails
// the read when the data inflates to anything else.
PartBytes readZipEntry(zip_t* archive, zip_int64_t index, const char* name, int maxBytes)
{
    PartBytes part;
    if (index < 0)
        return part;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        part.error = zipErrorText(archive);
        return part;
    }
    if (stat.size == 0)
        return part;
    if (stat.size > zip_uint64_t(maxBytes)) {
        part.error = QStringLiteral("part %1 is larger than %2 bytes.").arg(QString::fromUtf8(name)).arg(maxBytes);
        return part;
    }
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        part.error = zipErrorText(archive);
        return part;
    }
    QByteArray bytes(int(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    // A read past the declared size shows data that inflates to more than the entry says.
    char extra = 0;
    const bool complete = read == zip_int64_t(stat.size) && zip_fread(file, &extra, 1) == 0;
    if (complete)
        part.bytes = bytes;
    else
        part.error = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
    zip_fclose(file);
    if (!complete && part.error.isEmpty())
        part.error = QStringLiteral("part %1 cannot be read.").arg(QString::fromUtf8(name));
    return part;
}

// The entry's own name when it exists under another letter case.
QString entryName(zip_t* archive, zip_int64_t index, const char* name)
{
    const char* stored = index >= 0 ? zip_get_name(archive, zip_uint64_t(index), 0) : nullptr;
    return stored ? QString::fromUtf8(stored) : QString::fromLatin1(name);
}

bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters XML 1.0 cannot carry would make the written part unreadable; they are dropped.
QString xmlSafe(const QString& text)
{
    const QVector<uint> codes = text.toUcs4();
    if (std::all_of(codes.cbegin(), codes.cend(), isXmlChar))
        return text;
    QVector<uint> kept;
    std::copy_if(codes.cbegin(), codes.cend(), std::back_inserter(kept), isXmlChar);
    return QString::fromUcs4(kept.constData(), kept.size());
}

QHash<QString, QString> xmlSafeProps(const QHash<QString, QString>& props)
{
    QHash<QString, QString> safe;
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        safe.insert(xmlSafe(it.key()), xmlSafe(it.value()));
    return safe;
}

QString partTarget(const QString& partName)
{
    return partName.startsWith(QLatin1Char('/')) ? partName.mid(1) : partName;
}

// What "[Content_Types].xml" declares.
struct PackageParts {
    QString mainPart;
    QString corePart;
    QString extendedPart;
};

// The package relationships rebuilt from the package's own parts, for a missing or unreadable
// "_rels/.rels"; empty when no main document part is declared.
QByteArray fallbackRelationships(const PackageParts& parts, const QString& customPart)
{
    if (parts.mainPart.isEmpty())
        return QByteArray();
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                  "relationships\">");
    const auto add = [&text](const QString& id, const QString& type, const QString& target) {
        text += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                    .arg(id, type, target.toHtmlEscaped());
    };
    add(QStringLiteral("rId1"), kOfficeDocumentType, parts.mainPart);
    if (!parts.corePart.isEmpty())
        add(QStringLiteral("rId3"), kCorePropsType, parts.corePart);
    if (!parts.extendedPart.isEmpty())
        add(QStringLiteral("rId2"), kExtendedPropsType, parts.extendedPart);
    add(QStringLiteral("rId4"), kCustomPropsType, customPart);
    text += QStringLiteral("</Relationships>");
    return text.toUtf8();
}

bool isReservedNamespace(const QStringRef& prefix, const QStringRef& uri)
{
    return prefix == QLatin1String("xml") || prefix == QLatin1String("xmlns")
        || uri == QLatin1String("http://www.w3.org/XML/1998/namespace")
        || uri == QLatin1String("http://www.w3.org/2000/xmlns/");
}

void writeNamespaceDeclarations(QXmlStreamWriter& writer, const QXmlStreamNamespaceDeclarations& declarations)
{
    for (const QXmlStreamNamespaceDeclaration& declaration : declarations) {
        if (isReservedNamespace(declaration.prefix(), declaration.namespaceUri()))
            continue;
        if (declaration.prefix().isEmpty())
            writer.writeDefaultNamespace(declaration.namespaceUri().toString());
        else
            writer.writeNamespace(declaration.namespaceUri().toString(), declaration.prefix().toString());
    }
}

// Copies the element the reader is at, with all it holds, by namespace and local name (the
// writer declares the prefixes it needs). Stops at the element's end or at a reading error.
// Elements without a namespace are written in emptyNamespace (the part's own one when the part
// has no namespaces at all).
void copyElement(QXmlStreamReader& reader, QXmlStreamWriter& writer, const QString& emptyNamespace)
{
    int depth = 0;
    do {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (!reader.namespaceUri().isEmpty()) {
                writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
            } else {
                writer.writeStartElement(emptyNamespace, reader.name().toString());
                // The part's namespace is the default one in what is written.
                if (emptyNamespace.isEmpty())
                    writer.writeDefaultNamespace(QString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                writer.writeAttribute(attribute);
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            // Whitespace between the elements of a property only shapes the layout.
            else if (!reader.isWhitespace() || depth > 1)
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(
                reader.processingInstructionTarget().toString(), reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
        if (depth == 0)
            return;
        reader.readNext();
    } while (!reader.hasError());
}

void writeCustomProperty(QXmlStreamWriter& writer, const QString& name, const QString& value, qint64 pid)
{
    writer.writeStartElement(kCustomNamespace, QStringLiteral("property"));
    writer.writeAttribute(QStringLiteral("fmtid"), kFmtId);
    writer.writeAttribute(QStringLiteral("pid"), QString::number(pid));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeTextElement(kVtNamespace, QStringLiteral("lpwstr"), value);
    writer.writeEndElement();
}

QString attributeText(const QXmlStreamReader& reader, const QString& name)
{
    return reader.attributes().value(QString(), name).toString();
}

// Writes an element with attributes; the writer declares the namespace when needed.
void writeEmptyElement(QXmlStreamWriter& writer, const QString& namespaceUri, const QString& name,
    const QList<QPair<QString, QString>>& attributes)
{
    writer.writeEmptyElement(namespaceUri, name);
    for (const auto& attribute : attributes)
        writer.writeAttribute(attribute.first, attribute.second);
}

// Moves the reader to the root element; true when its local name is rootName.
bool readToRoot(QXmlStreamReader& reader, const QString& rootName)
{
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) { }
    return reader.isStartElement() && reader.name() == rootName;
}

// Takes each child element of the root (the reader at its start): writes and consumes it and
// answers true, or answers false to have it copied as it is.
using ChildWriter = std::function<bool(QXmlStreamReader& reader, QXmlStreamWriter& writer)>;
// Writes what goes last into the root, given the root's namespace and its number of child nodes.
using LastWriter = std::function<void(QXmlStreamWriter& writer, const QString& rootNamespace, int childNodes)>;

// A package part streamed through (its size does not decide the memory taken beyond its bytes):
// the root keeps its declarations and attributes, its children pass writeChild, and writeLast
// adds to its end. Empty when the part does not parse or its root is not named rootName.
QByteArray rewritePart(
    const QByteArray& bytes, const QString& rootName, const ChildWriter& writeChild, const LastWriter& writeLast)
{
    QXmlStreamReader reader(bytes);
    if (!readToRoot(reader, rootName))
        return QByteArray();
    const QString rootNamespace = reader.namespaceUri().toString();

    QByteArray written;
    QXmlStreamWriter writer(&written);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    writeNamespaceDeclarations(writer, reader.namespaceDeclarations());
    writer.writeStartElement(rootNamespace, rootName);
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        writer.writeAttribute(attribute);
    int childNodes = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            break;
        const bool node = reader.isStartElement() || reader.isComment() || reader.isProcessingInstruction()
            || (reader.isCharacters() && !reader.isWhitespace());
        if (!node)
            continue;
        ++childNodes;
        if (!reader.isStartElement() || !writeChild(reader, writer))
            copyElement(reader, writer, QString());
    }
    writeLast(writer, rootNamespace, childNodes);
    writer.writeEndElement();
    writer.writeEndDocument();
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? QByteArray() : written;
}

// "[Content_Types].xml" read as a stream: what it declares, and its text with the custom part
// declared as an override (empty when it does not parse or has no Types root).
struct ContentTypes {
    PackageParts parts;
    QByteArray rewritten;
    bool changed = false;
};

ContentTypes readContentTypes(const QByteArray& bytes, const QString& customPart)
{
    ContentTypes types;
    const QString partName = QLatin1Char('/') + customPart;
    const QString overrideName = QStringLiteral("Override");
    bool declared = false;
    const auto writeChild = [&](QXmlStreamReader& reader, QXmlStreamWriter& writer) {
        if (reader.name() != overrideName)
            return false;
        const QString type = attributeText(reader, QStringLiteral("ContentType")).trimmed();
        const QString name = attributeText(reader, QStringLiteral("PartName"));
        const QString target = partTarget(name);
        PackageParts& parts = types.parts;
        // Every main document part type of the three applications (plain, template, macro, binary)
        // ends so.
        if (parts.mainPart.isEmpty()
            && (type.endsWith(QLatin1String(".main+xml"), Qt::CaseInsensitive)
                || type.endsWith(QLatin1String(".main"), Qt::CaseInsensitive)))
            parts.mainPart = target;
        else if (parts.corePart.isEmpty() && type.compare(kCorePropsContentType, Qt::CaseInsensitive) == 0)
            parts.corePart = target;
        else if (parts.extendedPart.isEmpty() && type.compare(kExtendedPropsContentType, Qt::CaseInsensitive) == 0)
            parts.extendedPart = target;
        if (declared || name.compare(partName, Qt::CaseInsensitive) != 0)
            return false;
        declared = true;
        if (attributeText(reader, QStringLiteral("ContentType")) == kCustomPropsContentType)
            return false;
        writeEmptyElement(writer, reader.namespaceUri().toString(), overrideName,
            { { QStringLiteral("PartName"), name }, { QStringLiteral("ContentType"), kCustomPropsContentType } });
        reader.skipCurrentElement();
        types.changed = true;
        return true;
    };
    const auto writeLast = [&](QXmlStreamWriter& writer, const QString& namespaceUri, int) {
        if (declared)
            return;
        writeEmptyElement(writer, namespaceUri, overrideName,
            { { QStringLiteral("PartName"), partName }, { QStringLiteral("ContentType"), kCustomPropsContentType } });
        types.changed = true;
    };
    types.rewritten = rewritePart(bytes, QStringLiteral("Types"), writeChild, writeLast);
    return types;
}

// The package relationships with the custom-properties one appended under an Id no other
// relationship uses; changed is false when one is there already. Empty when they do not parse
// or have no Relationships root.
QByteArray addCustomPropsRelationship(const QByteArray& bytes, const QString& customPart, bool& changed)
{
    QSet<QString> ids;
    bool present = false;
    const auto writeChild = [&](QXmlStreamReader& reader, QXmlStreamWriter&) {
        present = present || attributeText(reader, QStringLiteral("Type")) == kCustomPropsType;
        ids.insert(attributeText(reader, QStringLiteral("Id")));
        return false;
    };
    const auto writeLast = [&](QXmlStreamWriter& writer, const QString& namespaceUri, int childNodes) {
        if (present)
            return;
        int number = childNodes + 1;
        while (ids.contains(QStringLiteral("rId%1").arg(number)))
            ++number;
        writeEmptyElement(writer, namespaceUri, QStringLiteral("Relationship"),
            { { QStringLiteral("Id"), QStringLiteral("rId%1").arg(number) },
                { QStringLiteral("Type"), kCustomPropsType }, { QStringLiteral("Target"), customPart } });
    };
    const QByteArray rewritten = rewritePart(bytes, QStringLiteral("Relationships"), writeChild, writeLast);
    changed = !present;
    return rewritten;
}

// Moves the reader to the root element; true when it is the custom-properties root, read by
// namespace (a part without namespaces is read too).
bool readToPropertiesRoot(QXmlStreamReader& reader)
{
    return readToRoot(reader, QStringLiteral("Properties"))
        && (reader.namespaceUri() == kCustomNamespace || reader.namespaceUri().isEmpty());
}

bool isPropertyElement(const QXmlStreamReader& reader, const QStringRef& rootNamespace)
{
    return reader.name() == QLatin1String("property") && reader.namespaceUri() == rootNamespace;
}

// Starts the merged part at the root the reader is at. The part is written with its own namespace
// as default and the value types under "vt"; other declarations and the attributes of the root
// stay.
void writePropertiesRoot(const QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    QXmlStreamNamespaceDeclarations others;
    for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations()) {
        if (!declaration.prefix().isEmpty() && declaration.prefix() != QLatin1String("vt")
            && declaration.namespaceUri() != kCustomNamespace && declaration.namespaceUri() != kVtNamespace)
            others.append(declaration);
    }
    writeNamespaceDeclarations(writer, others);
    writer.writeDefaultNamespace(kCustomNamespace);
    writer.writeNamespace(kVtNamespace, QStringLiteral("vt"));
    writer.writeStartElement(kCustomNamespace, QStringLiteral("Properties"));
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        writer.writeAttribute(attribute);
}

// The pids the part's properties take, 2 and up.
struct PropertyPids {
    QSet<qint64> used;
    qint64 max = 2;
    qint64 lowestFree = 2;

    // Past the largest pid there may be no room left: the lowest free one is taken then.
    qint64 next()
    {
        if (max < std::numeric_limits<qint64>::max())
            return ++max;
        while (used.contains(lowestFree))
            ++lowestFree;
        used.insert(lowestFree);
        return lowestFree;
    }
};

// Copies the children of the root the reader is at: a property named in pending takes its new
// value under its own pid and leaves pending, the other children are copied.
void mergeProperties(
    QXmlStreamReader& reader, QXmlStreamWriter& writer, QHash<QString, QString>& pending, PropertyPids& pids)
{
    const QString rootNamespace = reader.namespaceUri().toString();
    const QString emptyNamespace = rootNamespace.isEmpty() ? kCustomNamespace : QString();
    QSet<QString> replaced;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement())
            break;
        if (!reader.isStartElement()) {
            if (reader.isComment() || (reader.isCharacters() && !reader.isWhitespace()))
                copyElement(reader, writer, emptyNamespace);
            continue;
        }
        if (!isPropertyElement(reader, QStringRef(&rootNamespace))) {
            copyElement(reader, writer, emptyNamespace);
            continue;
        }
        const QString name = attributeText(reader, QStringLiteral("name"));
        const qint64 pid = attributeText(reader, QStringLiteral("pid")).toLongLong();
        pids.max = std::max(pids.max, pid);
        pids.used.insert(pid);
        // A name listed twice keeps only its replaced first entry.
        const auto it = pending.find(name);
        if (replaced.contains(name)) {
            reader.skipCurrentElement();
        } else if (it != pending.end()) {
            writeCustomProperty(writer, name, it.value(), pid);
            pending.erase(it);
            replaced.insert(name);
            reader.skipCurrentElement();
        } else {
            copyElement(reader, writer, emptyNamespace);
        }
    }
}

// The part rewritten as a stream (its size does not decide the memory taken beyond its bytes):
// properties named in props take the new value under their pid, the others are copied, and the
// rest of props follows with pids past the largest. Empty when custom is no custom-properties
// part.
QByteArray mergeCustomProps(const QByteArray& custom, const QHash<QString, QString>& props)
{
    QXmlStreamReader reader(custom);
    if (!readToPropertiesRoot(reader))
        return QByteArray();
    QByteArray merged;
    QXmlStreamWriter writer(&merged);
    writePropertiesRoot(reader, writer);
    QHash<QString, QString> pending = xmlSafeProps(props);
    PropertyPids pids;
    mergeProperties(reader, writer, pending, pids);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        writeCustomProperty(writer, it.key(), it.value(), pids.next());
    writer.writeEndElement();
    writer.writeEndDocument();
    // The rest must be well-formed too, or the part counts as unreadable.
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? QByteArray() : merged;
}

// The part to store: the existing one merged, or the fallback part merged when the package has
// none or it is no readable custom-properties part.
QByteArray buildCustomPropsXml(const QByteArray& custom, const QHash<QString, QString>& props)
{
    const QByteArray merged = mergeCustomProps(custom, props);
    return merged.isEmpty() ? mergeCustomProps(kFallbackCustomProps, props) : merged;
}

// Name to value (the text of its first element) of each property, the first of a name winning;
// false when custom is no readable custom-properties part.
bool readCustomPropsValues(const QByteArray& custom, QHash<QString, QString>& values)
{
    QXmlStreamReader reader(custom);
    if (!readToPropertiesRoot(reader))
        return false;
    const QString rootNamespace = reader.namespaceUri().toString();
    while (reader.readNextStartElement()) {
        if (!isPropertyElement(reader, QStringRef(&rootNamespace))) {
            reader.skipCurrentElement();
            continue;
        }
        const QString name = attributeText(reader, QStringLiteral("name"));
        QString value;
        if (reader.readNextStartElement()) {
            value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            while (reader.readNextStartElement())
                reader.skipCurrentElement();
        }
        if (!values.contains(name))
            values.insert(name, value);
    }
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

using StoredPart = KZipPart;

// Adds an entry of the source as it is stored there: the compressed data is copied, not inflated
// and compressed again.
bool copyZipEntry(zip_t* target, zip_t* source, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const char* name = zip_get_name(source, index, 0);
    if (!name || zip_stat_index(source, index, 0, &stat) != 0)
        return false;
    zip_source_t* data = zip_source_zip(target, source, index, 0, 0, -1);
    if (!data)
        return false;
    const zip_int64_t added = zip_file_add(target, name, data, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
        zip_source_free(data);
        return false;
    }
    // The entry keeps its method, so its data needs no recompression.
    if ((stat.valid & ZIP_STAT_COMP_METHOD)
        && zip_set_file_compression(target, zip_uint64_t(added), stat.comp_method, 0) != 0)
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(source, index, 0, &system, &attributes) == 0)
        zip_file_set_external_attributes(target, zip_uint64_t(added), 0, system, attributes);
    return true;
}

// libzip reads the bytes of parts while closing: they live in parts until then.
bool addStoredPart(zip_t* target, const StoredPart& part)
{
    zip_source_t* data = zip_source_buffer(target, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
    if (!data)
        return false;
    if (zip_file_add(target, part.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(data);
        return false;
    }
    return true;
}

// Writes the source's entries in their order, each replaced part in its place and the new ones
// last, into a temporary file beside output that replaces output once complete.
KModifyCustomPropsErrorInfo writePackage(
    zip_t* source, const QString& sourcePath, const QString& output, const QList<StoredPart>& parts)
{
    const zip_int64_t count = zip_get_num_entries(source, 0);
    if (count >= 0 && count <= 0xffff && writePackageCopy(sourcePath, int(count), parts, output))
        return errorInfo(0, QString());
    const KModifyCustomPropsErrorInfo copyFailed
        = errorInfo(kCodeCopy, QStringLiteral("file %1 to %2 copy failed").arg(sourcePath, output));
    zip_error_t error;
    zip_error_init(&error);
    QString errorText;
    ZipArchive archive(openPackage(createZipSaveSource(output, &error), ZIP_CREATE | ZIP_TRUNCATE, &error, errorText));
    zip_error_fini(&error);
    zip_t* target = archive.get();
    if (!target)
        return copyFailed;
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto replacement = std::find_if(
            parts.cbegin(), parts.cend(), [index](const StoredPart& part) { return part.index == index; });
        const bool added = replacement != parts.cend() ? addStoredPart(target, *replacement)
                                                       : copyZipEntry(target, source, zip_uint64_t(index));
        if (!added)
            return errorInfo(kCodeZip, zipErrorText(target));
    }
    for (const StoredPart& part : parts) {
        if (part.index < 0 && !addStoredPart(target, part))
            return errorInfo(kCodeZip, zipErrorText(target));
    }
    if (!archive.close()) {
        if (zip_error_code_zip(zip_get_error(target)) == ZIP_ER_TMPOPEN)
            return copyFailed;
        return errorInfo(kCodeZip, zipErrorText(target));
    }
    return errorInfo(0, QString());
}

} // namespace

KModifyCustomPropsErrorInfo modifyCustomProps(const QString& source, const QString& output,
    const QHash<QString, QString>& props, const KCustomPropsLimits& limits)
{
    if (!QFileInfo::exists(source))
        return errorInfo(1, QStringLiteral("file %1 not found").arg(source));

    QString openError;
    ZipArchive archive(openPackageToRead(source, openError));
    if (!archive.get())
        return errorInfo(kCodeZip, openError);
    zip_t* zip = archive.get();
    const zip_int64_t typesIndex = locateEntry(zip, kContentTypesName);
    if (typesIndex < 0)
        return formatError();

    // Without declared types no part can be declared, nor the main part found.
    const PartBytes typesBytes = readZipEntry(zip, typesIndex, kContentTypesName, limits.maxPartBytes);
    if (!typesBytes.error.isEmpty())
        return errorInfo(kCodeZip, typesBytes.error);
    const zip_int64_t customIndex = locateEntry(zip, kCustomPropsName);
    const QString customPart = entryName(zip, customIndex, kCustomPropsName);
    const ContentTypes types = readContentTypes(typesBytes.bytes, customPart);
    if (types.rewritten.isEmpty())
        return formatError();
    const PartBytes custom = readZipEntry(zip, customIndex, kCustomPropsName, limits.maxPartBytes);
    if (!custom.error.isEmpty())
        return errorInfo(kCodeZip, custom.error);
    const zip_int64_t relationshipsIndex = locateEntry(zip, kRelationshipsName);
    const PartBytes relationshipsBytes = readZipEntry(zip, relationshipsIndex, kRelationshipsName, limits.maxPartBytes);
    if (!relationshipsBytes.error.isEmpty())
        return errorInfo(kCodeZip, relationshipsBytes.error);

    QList<StoredPart> parts;
    const auto store = [&parts](zip_int64_t index, const QString& name, const QByteArray& bytes) {
        parts.append({ index, name, bytes });
    };
    const QString relationshipsName = entryName(zip, relationshipsIndex, kRelationshipsName);
    bool relationshipsChanged = false;
    const QByteArray relationships
        = addCustomPropsRelationship(relationshipsBytes.bytes, customPart, relationshipsChanged);
    if (relationships.isEmpty()) {
        const QByteArray rebuilt = fallbackRelationships(types.parts, customPart);
        if (rebuilt.isEmpty())
            return formatError();
        store(relationshipsIndex, relationshipsName, rebuilt);
    } else if (relationshipsChanged) {
        store(relationshipsIndex, relationshipsName, relationships);
    }
    store(customIndex, customPart, buildCustomPropsXml(custom.bytes, props));
    if (types.changed)
        store(typesIndex, entryName(zip, typesIndex, kContentTypesName), types.rewritten);

    if (limits.ioSleepMs > 0)
        QThread::msleep(ulong(limits.ioSleepMs));
    return writePackage(zip, source, output, parts);
}

bool isCopyCurrent(const QString& source, const QString& output, const QHash<QString, QString>& props,
    const KCustomPropsLimits& limits)
{
    const QFileInfo copy(output);
    if (!copy.isFile() || copy.lastModified() < QFileInfo(source).lastModified())
        return false;
    QString openError;
    ZipArchive archive(openPackageToRead(output, openError));
    if (!archive.get() || locateEntry(archive.get(), kContentTypesName) < 0)
        return false;
    const PartBytes custom = readZipEntry(
        archive.get(), locateEntry(archive.get(), kCustomPropsName), kCustomPropsName, limits.maxPartBytes);
    QHash<QString, QString> present;
    if (!custom.error.isEmpty() || !readCustomPropsValues(custom.bytes, present))
        return false;
    const QHash<QString, QString> wanted = xmlSafeProps(props);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto found = present.constFind(it.key());
        if (found == present.cend() || found.value() != it.value())
            return false;
    }
    return true;
}

} // namespace KCustomPropsHelper
} // namespace kpivra
