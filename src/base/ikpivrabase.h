#pragma once

#include <QString>

// Text protection of the store's base library; decryptText undoes encryptText.
class IKPivraBase {
public:
    virtual ~IKPivraBase() = default;
    virtual QString encodeText(const QString& text) = 0;
    virtual QString encryptText(const QString& text) = 0;
    virtual QString decryptText(const QString& text) = 0;
};
