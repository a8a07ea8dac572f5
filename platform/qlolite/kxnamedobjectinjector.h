#pragma once

#include <QString>

// Injects named values into the page's frames; each batch ends with release().
class KxNamedObjectInjector {
public:
    void setObjectValue(
        const QString& key, const QString& value, const QString& objectName, const QString& frame, const QString& flag);
    void release();
};
