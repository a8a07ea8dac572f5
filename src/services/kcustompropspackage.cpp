#include "services/kcustompropspackage.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QThread>

#include <zip.h>

#include <algorithm>
#include <limits>

namespace kpivra {
namespace KCustomPropsHelper {

namespace {

const char kContentTypesName[] = "[Content_Types].xml";
const char kCustomPropsName[] = "docProps/custom.xml";
const char kRelationshipsName[] = "_rels/.rels";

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

// The XML parts handled here are small; a larger declared size is treated as unreadable rather
// than allocated.
const zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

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

QString openErrorText(int errorCode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

zip_int64_t locateEntry(zip_t* archive, const char* name)
{
    return zip_name_locate(archive, name, ZIP_FL_NOCASE);
}

QByteArray readZipEntry(zip_t* archive, const char* name)
{
    const zip_int64_t index = locateEntry(archive, name);
    if (index < 0)
        return QByteArray();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size == 0
        || stat.size > kMaxPartSize)
        return QByteArray();
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return QByteArray();
    QByteArray bytes(int(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size) ? bytes : QByteArray();
}

// Replaces the entry found under any letter case (so no second entry of the same name appears),
// else adds name. libzip reads bytes while closing: the caller keeps them alive until then.
int writeZipEntry(zip_t* archive, const char* name, const QByteArray& bytes)
{
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        return kCodeZip;
    const zip_int64_t index = locateEntry(archive, name);
    const bool stored = index >= 0 ? zip_file_replace(archive, zip_uint64_t(index), source, 0) == 0
                                   : zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) >= 0;
    if (!stored) {
        zip_source_free(source);
        return kCodeZip;
    }
    return 0;
}

// The entry's own name when it exists under another letter case.
QString entryName(zip_t* archive, const char* name)
{
    const zip_int64_t index = locateEntry(archive, name);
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

bool parseXml(QDomDocument& document, const QByteArray& bytes)
{
    return !bytes.isEmpty() && document.setContent(bytes);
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

PackageParts readPackageParts(const QDomElement& types)
{
    PackageParts parts;
    for (QDomElement item = types.firstChildElement(QStringLiteral("Override")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("Override"))) {
        const QString type = item.attribute(QStringLiteral("ContentType")).trimmed();
        const QString target = partTarget(item.attribute(QStringLiteral("PartName")));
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
    }
    return parts;
}

// Declares the custom part as an override; false when the types already do.
bool declareCustomPropsPart(QDomDocument& document, QDomElement& types, const QString& customPart)
{
    const QString partName = QLatin1Char('/') + customPart;
    for (QDomElement item = types.firstChildElement(QStringLiteral("Override")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("Override"))) {
        if (item.attribute(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) != 0)
            continue;
        if (item.attribute(QStringLiteral("ContentType")) == kCustomPropsContentType)
            return false;
        item.setAttribute(QStringLiteral("ContentType"), kCustomPropsContentType);
        return true;
    }
    QDomElement item = document.createElement(QStringLiteral("Override"));
    item.setAttribute(QStringLiteral("PartName"), partName);
    item.setAttribute(QStringLiteral("ContentType"), kCustomPropsContentType);
    types.appendChild(item);
    return true;
}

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

// Appends the custom-properties relationship under an Id no other relationship uses; false when
// one is already there.
bool addCustomPropsRelationship(QDomDocument& document, QDomElement& relationships, const QString& customPart)
{
    QSet<QString> ids;
    for (QDomElement item = relationships.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.attribute(QStringLiteral("Type")) == kCustomPropsType)
            return false;
        ids.insert(item.attribute(QStringLiteral("Id")));
    }
    int number = relationships.childNodes().count() + 1;
    while (ids.contains(QStringLiteral("rId%1").arg(number)))
        ++number;
    QDomElement item = document.createElement(QStringLiteral("Relationship"));
    item.setAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(number));
    item.setAttribute(QStringLiteral("Type"), kCustomPropsType);
    item.setAttribute(QStringLiteral("Target"), customPart);
    relationships.appendChild(item);
    return true;
}

QDomElement createCustomProperty(QDomDocument& document, const QString& name, const QString& value, qint64 pid)
{
    QDomElement property = document.createElement(QStringLiteral("property"));
    property.setAttribute(QStringLiteral("fmtid"), kFmtId);
    property.setAttribute(QStringLiteral("pid"), QString::number(pid));
    property.setAttribute(QStringLiteral("name"), name);
    QDomElement text = document.createElement(QStringLiteral("vt:lpwstr"));
    text.appendChild(document.createTextNode(value));
    property.appendChild(text);
    return property;
}

// The existing part's Properties root, or the fallback part's when the part is missing, does
// not parse or has no such root.
QDomElement propertiesRoot(QDomDocument& document, const QByteArray& custom)
{
    if (parseXml(document, custom)) {
        const QDomElement root = document.firstChildElement(QStringLiteral("Properties"));
        if (!root.isNull())
            return root;
    }
    document.setContent(kFallbackCustomProps);
    return document.firstChildElement(QStringLiteral("Properties"));
}

QByteArray buildCustomPropsXml(const QByteArray& custom, const QHash<QString, QString>& props)
{
    QDomDocument document;
    const QDomElement root = propertiesRoot(document, custom);
    QDomElement rebuilt = root.cloneNode(false).toElement();
    if (!rebuilt.hasAttribute(QStringLiteral("xmlns:vt")))
        rebuilt.setAttribute(QStringLiteral("xmlns:vt"), kVtNamespace);

    QHash<QString, QString> pending = xmlSafeProps(props);
    QSet<QString> replaced;
    QSet<qint64> usedPids;
    qint64 maxPid = 2;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.attribute(QStringLiteral("name"));
        const qint64 pid = child.attribute(QStringLiteral("pid")).toLongLong();
        maxPid = std::max(maxPid, pid);
        usedPids.insert(pid);
        // A name listed twice keeps only its replaced first entry.
        if (replaced.contains(name))
            continue;
        const auto it = pending.find(name);
        if (it != pending.end()) {
            rebuilt.appendChild(createCustomProperty(document, name, it.value(), pid));
            pending.erase(it);
            replaced.insert(name);
        } else {
            rebuilt.appendChild(child.cloneNode(true));
        }
    }
    // Past the largest pid there may be no room left: the lowest free one is taken then.
    qint64 freePid = 2;
    const auto nextPid = [&]() {
        if (maxPid < std::numeric_limits<qint64>::max())
            return ++maxPid;
        while (usedPids.contains(freePid))
            ++freePid;
        usedPids.insert(freePid);
        return freePid;
    };
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        rebuilt.appendChild(createCustomProperty(document, it.key(), it.value(), nextPid()));
    document.replaceChild(rebuilt, root);
    return document.toByteArray(1);
}

} // namespace

KModifyCustomPropsErrorInfo modifyCustomProps(
    const QString& source, const QString& output, const QHash<QString, QString>& props, int ioSleepMs)
{
    if (!QFileInfo::exists(source))
        return errorInfo(1, QStringLiteral("file %1 not found").arg(source));
    if (QFileInfo::exists(output))
        QFile::remove(output);
    if (!QFile::copy(source, output))
        return errorInfo(2, QStringLiteral("file %1 to %2 copy failed").arg(source, output));
    if (ioSleepMs > 0)
        QThread::msleep(ulong(ioSleepMs));

    int openError = 0;
    ZipArchive archive(zip_open(output.toUtf8().constData(), 0, &openError));
    if (!archive.get())
        return errorInfo(kCodeZip, openErrorText(openError));
    zip_t* zip = archive.get();
    if (locateEntry(zip, kContentTypesName) < 0)
        return formatError();

    // Without declared types no part can be declared, nor the main part found.
    QDomDocument contentTypes;
    if (!parseXml(contentTypes, readZipEntry(zip, kContentTypesName)))
        return formatError();
    QDomElement types = contentTypes.firstChildElement(QStringLiteral("Types"));
    if (types.isNull())
        return formatError();

    const QString customPart = entryName(zip, kCustomPropsName);
    QList<QByteArray> stored; // the bytes libzip reads while closing

    QDomDocument relationshipsDocument;
    QDomElement relationships;
    if (parseXml(relationshipsDocument, readZipEntry(zip, kRelationshipsName)))
        relationships = relationshipsDocument.firstChildElement(QStringLiteral("Relationships"));
    if (relationships.isNull()) {
        stored.append(fallbackRelationships(readPackageParts(types), customPart));
        if (stored.last().isEmpty())
            return formatError();
    } else if (addCustomPropsRelationship(relationshipsDocument, relationships, customPart)) {
        stored.append(relationshipsDocument.toByteArray(1));
    }
    if (!stored.isEmpty() && writeZipEntry(zip, kRelationshipsName, stored.last()) != 0)
        return errorInfo(kCodeZip, zipErrorText(zip));

    stored.append(buildCustomPropsXml(readZipEntry(zip, kCustomPropsName), props));
    if (writeZipEntry(zip, kCustomPropsName, stored.last()) != 0)
        return errorInfo(kCodeZip, zipErrorText(zip));

    if (declareCustomPropsPart(contentTypes, types, customPart)) {
        stored.append(contentTypes.toByteArray(1));
        if (writeZipEntry(zip, kContentTypesName, stored.last()) != 0)
            return errorInfo(kCodeZip, zipErrorText(zip));
    }

    if (!archive.close())
        return errorInfo(kCodeZip, zipErrorText(zip));
    return errorInfo(0, QString());
}

bool packageHoldsCustomProps(const QString& path, const QHash<QString, QString>& props)
{
    int openError = 0;
    ZipArchive archive(zip_open(path.toUtf8().constData(), ZIP_RDONLY, &openError));
    if (!archive.get() || locateEntry(archive.get(), kContentTypesName) < 0)
        return false;
    QDomDocument document;
    if (!parseXml(document, readZipEntry(archive.get(), kCustomPropsName)))
        return false;
    const QDomElement root = document.firstChildElement(QStringLiteral("Properties"));
    QHash<QString, QString> present;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.attribute(QStringLiteral("name"));
        if (!present.contains(name))
            present.insert(name, child.firstChildElement().text());
    }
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
