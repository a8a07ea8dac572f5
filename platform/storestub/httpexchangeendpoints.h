#pragma once

#include <QByteArray>

// The HTTP-exchange endpoints of the stand-in store server:
//   /http/echo (GET, POST, DELETE): {"method", "path", "query", "headers", "cookies", "body"} of the request
//   /http/delay?ms=N&body=T: answers T (a JSON text) after N ms (at most 5000)
//   /http/stall?ms=N: sends the headers and a first byte, then waits N ms (at most 5000) before the rest
//   /http/status?code=N: status N with the body "error page N"
//   /http/deflate?mode=zlib|raw|cut|plain|garbage&size=N&hname=H&hvalue=V: N bytes of JSON-like text
//       compressed as asked (cut: the zlib body's second half missing), header H: V (default
//       "Content-Encoding: deflate"); plain and garbage send no encoding header unless asked
//   /sse/stream?chunk=N&hold=MS&endless=1 (GET, POST): the fixed event stream of sseStreamText() in
//       chunks of N bytes, then the stream stays open MS ms (at most 5000), or with endless=1 until the
//       client goes or the server stops
//   /encryptapi/echo (POST form): decrypts the encrypted form with the keys set below and answers
//       {"data": the plain text encrypted again, "fields": names in order, "plain": the plain text,
//        "tk", "kv", "sk", "rmsp", "format"}; {"error": text} with status 400 when it cannot
namespace storestub {

QByteArray sseStreamText();
// Event streams being served now, by every server: a stream counts until the server finds its
// client gone (the next comment line it sends after the client closed fails) or it ends.
int servedEventStreams();
// PEM of the RSA private key and the 16-byte IV the server decrypts with.
void setEncryptApiKeys(const QByteArray& privateKeyPem, const QByteArray& iv);
// The server's own halves, for tests that check what a client produced: unwraps a base64 RSA-wrapped
// key with the private key set above; decrypts base64 AES-256-CBC text.
bool unwrapEncryptApiKey(const QByteArray& wrappedBase64, QByteArray& key);
bool decryptEncryptApiData(const QByteArray& key, const QByteArray& iv, const QByteArray& base64, QByteArray& plain);
// plain compressed as /http/deflate sends it: zlib-wrapped, or raw deflate data without the wrapper.
QByteArray deflateBody(const QByteArray& plain, bool zlibWrapper);

} // namespace storestub
