#include "storestub/httpexchangeendpoints.h"

#include "storestub/storestubserver.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace storestub {
namespace {

const int kMaxWaitMs = 5000;

struct EncryptKeys {
    QMutex mutex;
    QByteArray privateKeyPem;
    QByteArray iv;
};

EncryptKeys& encryptKeys()
{
    static EncryptKeys keys;
    return keys;
}

int boundedParam(const httplib::Request& req, const char* name, int defaultValue, int maxValue)
{
    if (!req.has_param(name))
        return defaultValue;
    const int value = std::atoi(req.get_param_value(name).c_str());
    return value < 0 ? 0 : (value > maxValue ? maxValue : value);
}

// Waits in small steps so that a stopping server is not held up for long.
void boundedWait(const httplib::Server& http, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QByteArray jsonLikeText(int size)
{
    QByteArray text;
    text.reserve(size + 64);
    int n = 0;
    while (text.size() < size) {
        text
            += "{\"id\":" + QByteArray::number(n) + ",\"name\":\"item-" + QByteArray::number(n * 7919 % 10007) + "\"},";
        ++n;
    }
    text.resize(size);
    return text;
}

QByteArray deflated(const QByteArray& plain, bool zlibWrapper)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, zlibWrapper ? 15 : -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void answerJson(httplib::Response& res, const QJsonObject& object, int status = 200)
{
    res.status = status;
    res.set_content(toStd(QJsonDocument(object).toJson(QJsonDocument::Compact)), "application/json");
}

void echo(const httplib::Request& req, httplib::Response& res)
{
    QJsonObject headers;
    QJsonObject cookies;
    for (const auto& h : req.headers) {
        const QString name = toQString(h.first).toLower();
        const QString value = toQString(h.second);
        headers.insert(
            name, headers.contains(name) ? headers.value(name).toString() + QStringLiteral(", ") + value : value);
        if (name != QLatin1String("cookie"))
            continue;
        for (const QString& pair : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int eq = pair.indexOf(QLatin1Char('='));
            if (eq > 0)
                cookies.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
        }
    }
    QJsonObject answer;
    answer.insert(QStringLiteral("method"), toQString(req.method));
    answer.insert(QStringLiteral("path"), toQString(req.path));
    const auto q = req.target.find('?');
    answer.insert(QStringLiteral("query"), q == std::string::npos ? QString() : toQString(req.target.substr(q + 1)));
    answer.insert(QStringLiteral("headers"), headers);
    answer.insert(QStringLiteral("cookies"), cookies);
    answer.insert(QStringLiteral("body"), toQString(req.body));
    answerJson(res, answer);
}

bool unwrapKey(const QByteArray& pem, const QByteArray& wrapped, QByteArray& key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new(pkey.get(), nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1)
        return false;
    const auto* in = reinterpret_cast<const unsigned char*>(wrapped.constData());
    size_t length = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, static_cast<size_t>(wrapped.size())) != 1)
        return false;
    QByteArray out(static_cast<int>(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(
            ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in, static_cast<size_t>(wrapped.size()))
        != 1)
        return false;
    out.resize(static_cast<int>(length));
    key = out;
    return true;
}

bool aesCbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in, QByteArray& out)
{
    if (key.size() != 32 || iv.size() != 16)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
               reinterpret_cast<const unsigned char*>(key.constData()),
               reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0)
            != 1)
        return false;
    QByteArray buffer(in.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(buffer.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(in.constData()), in.size()) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
        return false;
    buffer.resize(written + last);
    out = buffer;
    return true;
}

void encryptApiEcho(const httplib::Request& req, httplib::Response& res)
{
    QByteArray pem;
    QByteArray iv;
    {
        QMutexLocker lock(&encryptKeys().mutex);
        pem = encryptKeys().privateKeyPem;
        iv = encryptKeys().iv;
    }
    QJsonArray names;
    QMap<QString, QByteArray> fields;
    for (const QByteArray& pair : QByteArray::fromStdString(req.body).split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray name = QByteArray::fromPercentEncoding(eq < 0 ? pair : pair.left(eq));
        const QByteArray value = eq < 0 ? QByteArray() : QByteArray::fromPercentEncoding(pair.mid(eq + 1));
        names.append(QString::fromUtf8(name));
        fields.insert(QString::fromUtf8(name), value);
    }
    QJsonObject error;
    QByteArray key;
    if (!unwrapKey(pem, QByteArray::fromBase64(fields.value(QStringLiteral("tk"))), key)) {
        error.insert(QStringLiteral("error"), QStringLiteral("token does not unwrap"));
        return answerJson(res, error, 400);
    }
    QByteArray plain;
    if (!aesCbc(false, key, iv, QByteArray::fromBase64(fields.value(QStringLiteral("data"))), plain)) {
        error.insert(QStringLiteral("error"), QStringLiteral("data does not decrypt"));
        return answerJson(res, error, 400);
    }
    QByteArray again;
    aesCbc(true, key, iv, plain, again);
    QJsonObject answer;
    answer.insert(QStringLiteral("data"), QString::fromLatin1(again.toBase64()));
    answer.insert(QStringLiteral("fields"), names);
    answer.insert(QStringLiteral("plain"), QString::fromUtf8(plain));
    for (const char* name : { "tk", "kv", "sk", "rmsp", "format" })
        answer.insert(QLatin1String(name), QString::fromUtf8(fields.value(QLatin1String(name))));
    answerJson(res, answer);
}

std::atomic<int> g_servedEventStreams { 0 };

// Counts one stream while the response that serves it lives.
struct ServedEventStream {
    ServedEventStream() { ++g_servedEventStreams; }
    ~ServedEventStream() { --g_servedEventStreams; }
    ServedEventStream(const ServedEventStream&) = delete;
    ServedEventStream& operator=(const ServedEventStream&) = delete;
};

void sseStream(const StoreStubServer& stub, const httplib::Request& req, httplib::Response& res)
{
    const int chunk = boundedParam(req, "chunk", 64, 1 << 20);
    const int hold = boundedParam(req, "hold", 0, kMaxWaitMs);
    const bool endless = req.get_param_value("endless") == "1";
    const auto served = std::make_shared<ServedEventStream>();
    const auto text = std::make_shared<std::string>(toStd(sseStreamText()));
    res.set_header("Cache-Control", "no-cache");
    // One stream per connection: nothing keeps the server waiting on an idle connection afterwards.
    res.set_header("Connection", "close");
    res.set_chunked_content_provider(
        "text/event-stream", [&stub, served, text, chunk, hold, endless](size_t offset, httplib::DataSink& sink) {
            if (offset < text->size()) {
                const size_t n = std::min(text->size() - offset, static_cast<size_t>(chunk > 0 ? chunk : 1));
                sink.write(text->data() + offset, n);
                // Let each chunk travel on its own.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            }
            // Held open with comment lines, which also tell when the client has gone.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold);
            while (endless ? !stub.stopping() : std::chrono::steady_clock::now() < end) {
                if (!sink.write(":\n", 2))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            sink.done();
            return true;
        });
}

} // namespace

int servedEventStreams()
{
    return g_servedEventStreams;
}

QByteArray sseStreamText()
{
    return QByteArrayLiteral(": a comment\n"
                             "retry: 1000\n"
                             "\n"
                             "event: message\n"
                             "data: {\"n\":1,\"text\":\"first\"}\n"
                             "\n"
                             "id: 2\n"
                             "data:{\"n\":2}\r\n"
                             "data: second line of two\n"
                             "\n"
                             "event: ping\n"
                             "\n"
                             "data: \xe4\xb8\xad\xe6\x96\x87 text\n"
                             "data:\n"
                             "data: last\n"
                             "\n");
}

void setEncryptApiKeys(const QByteArray& privateKeyPem, const QByteArray& iv)
{
    QMutexLocker lock(&encryptKeys().mutex);
    encryptKeys().privateKeyPem = privateKeyPem;
    encryptKeys().iv = iv;
}

bool unwrapEncryptApiKey(const QByteArray& wrappedBase64, QByteArray& key)
{
    QByteArray pem;
    {
        QMutexLocker lock(&encryptKeys().mutex);
        pem = encryptKeys().privateKeyPem;
    }
    return unwrapKey(pem, QByteArray::fromBase64(wrappedBase64), key);
}

bool decryptEncryptApiData(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& plain)
{
    return aesCbc(false, key, iv, QByteArray::fromBase64(base64), plain);
}

QByteArray deflateBody(const QByteArray& plain, bool zlibWrapper)
{
    return deflated(plain, zlibWrapper);
}

} // namespace storestub

STORESTUB_ENDPOINTS(httpexchange)
{
    Q_UNUSED(stub)
    http.Get("/http/echo", storestub::echo);
    http.Post("/http/echo", storestub::echo);
    http.Delete("/http/echo", storestub::echo);
    http.Get("/http/delay", [&http](const httplib::Request& req, httplib::Response& res) {
        storestub::boundedWait(http, storestub::boundedParam(req, "ms", 0, storestub::kMaxWaitMs));
        res.set_content(req.has_param("body") ? req.get_param_value("body") : std::string("{\"delayed\":true}"),
            "application/json");
    });
    http.Get("/http/stall", [&http](const httplib::Request& req, httplib::Response& res) {
        const int ms = storestub::boundedParam(req, "ms", 0, storestub::kMaxWaitMs);
        res.set_chunked_content_provider(
            "application/octet-stream", [&http, ms](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("{", 1);
                    return true;
                }
                storestub::boundedWait(http, ms);
                sink.write("\"stalled\":true}", 15);
                sink.done();
                return true;
            });
    });
    http.Get("/http/status", [](const httplib::Request& req, httplib::Response& res) {
        const int code = storestub::boundedParam(req, "code", 500, 599);
        res.status = code;
        res.set_content("error page " + std::to_string(code), "application/octet-stream");
    });
    // Navigations that leave the page shown: no content, and a file to save.
    http.Get("/http/nocontent", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    http.Get("/http/attachment", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"file.bin\"");
        res.set_content("file", "application/octet-stream");
    });
    http.Get("/http/deflate", [](const httplib::Request& req, httplib::Response& res) {
        const std::string mode = req.has_param("mode") ? req.get_param_value("mode") : std::string("zlib");
        const QByteArray plain = storestub::jsonLikeText(storestub::boundedParam(req, "size", 1000, 64 << 20));
        QByteArray body;
        bool encoded = true;
        if (mode == "raw") {
            body = storestub::deflated(plain, false);
        } else if (mode == "cut") {
            body = storestub::deflated(plain, true);
            body.resize(body.size() / 2);
        } else if (mode == "plain") {
            body = plain;
            encoded = false;
        } else if (mode == "garbage") {
            body = "this is not deflate data at all";
        } else {
            body = storestub::deflated(plain, true);
        }
        if (encoded || req.has_param("hname"))
            res.set_header(req.has_param("hname") ? req.get_param_value("hname").c_str() : "Content-Encoding",
                req.has_param("hvalue") ? req.get_param_value("hvalue") : std::string("deflate"));
        res.set_content(storestub::toStd(body), "application/octet-stream");
    });
    const auto sse
        = [&stub](const httplib::Request& req, httplib::Response& res) { storestub::sseStream(stub, req, res); };
    http.Get("/sse/stream", sse);
    http.Post("/sse/stream", sse);
    http.Post("/encryptapi/echo", storestub::encryptApiEcho);
}
