#pragma once

#include <QMetaType>
#include <QString>

#include <utility>

// One message from the library to the page. Payloads are data, never script.
struct KxPageMessage {
    enum Kind {
        Result, // the immediate answer of call callId
        Callback, // page function `function` gets the parsed JSON payload
        RawCallback, // page function `function` gets the payload as a string
        Published, // a later answer of call callId, to `function` when named
    };

    KxPageMessage() = default;
    KxPageMessage(Kind kind, qint64 callId, QString function, QString payload, QString document = QString())
        : kind(kind)
        , callId(callId)
        , function(std::move(function))
        , payload(std::move(payload))
        , document(std::move(document))
    {
    }

    Kind kind = Result;
    qint64 callId = -1;
    QString function;
    QString payload;
    // The document the message is for: the one that made the call it answers, or registered the
    // function it calls. Empty: whichever document is shown when it is sent.
    QString document;
};

Q_DECLARE_METATYPE(KxPageMessage)
