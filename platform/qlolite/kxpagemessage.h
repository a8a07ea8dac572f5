#pragma once

#include <QMetaType>
#include <QString>

// One message from the library to the page. Payloads are data, never script.
struct KxPageMessage {
    enum Kind {
        Result, // the immediate answer of call callId
        Callback, // page function `function` gets the parsed JSON payload
        RawCallback, // page function `function` gets the payload as a string
        Published, // a later answer of call callId, to `function` when named
    };

    Kind kind = Result;
    qint64 callId = -1;
    QString function;
    QString payload;
};

Q_DECLARE_METATYPE(KxPageMessage)
