#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ostream>

// Small but complete document packages for the custom-properties tests, and the checks every
// package the writer produces must pass.
namespace packagetest {

using Entries = QList<QPair<QString, QByteArray>>;

enum class Kind { WordProcessing, Spreadsheet, Presentation };

struct CustomProperty {
    QString name;
    qint64 pid = 0;
    QString value;
};

QString kindName(Kind kind);
// The main part's name, as "word/document.xml".
QString mainPart(Kind kind);

// A package of kind: content types, package relationships, core and extended properties and the
// main part (with its own parts where the kind needs them). customProps, when given, become
// "docProps/custom.xml", declared and related.
Entries makePackage(Kind kind, const QList<CustomProperty>& customProps = {});
// A custom-properties part holding properties.
QByteArray customPropsXml(const QList<CustomProperty>& properties);

// Replaces (or adds) the entry name; removes it when bytes is null.
void setEntry(Entries& entries, const QString& name, const QByteArray& bytes);

// Entries named in stored are written uncompressed, the others deflated.
bool writePackage(const QString& path, const Entries& entries, const QSet<QString>& stored = {});
// Every entry in stored order; empty when the file is no readable package.
Entries readPackage(const QString& path);
QByteArray entry(const Entries& entries, const QString& name);
// How each entry is stored, by name: "method <m> size <compressed size> crc <crc>".
QHash<QString, QString> entryStorage(const QString& path);

// The properties of the output's custom part in document order.
QList<CustomProperty> readCustomProps(const QString& path);
// The package relationships as (Id, Target) in order.
QList<QPair<QString, QString>> readRelationships(const QString& path);

// Everything wrong with output as a rewrite of source; empty when it is a valid package: ZIP
// consistent, no two entry names equal but for letter case, unique relationship Ids, exactly one
// custom-properties relationship to the custom part, the part declared with its content type,
// every package relationship target present, exact namespaces, property ids unique and from 2,
// and every entry of source byte-for-byte unchanged but the ones in mayChange.
QStringList packageProblems(const QString& source, const QString& output, const QSet<QString>& mayChange);

} // namespace packagetest
