#include "stubbase.h"

#include <QByteArray>

namespace {

QByteArray scramble(QByteArray bytes)
{
    static const QByteArray key("pivra-stand-in-key");
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

} // namespace

QString StubBase::encodeText(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

QString StubBase::encryptText(const QString& text)
{
    return QString::fromLatin1(scramble(text.toUtf8()).toBase64());
}

QString StubBase::decryptText(const QString& text)
{
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (raw.isEmpty() && !text.isEmpty())
        return QString();
    return QString::fromUtf8(scramble(raw));
}
