#pragma once

#include "base/ikpivrabase.h"

// Text protection: reversible transforms (decryptText undoes encryptText).
class StubBase : public IKPivraBase {
public:
    QString encodeText(const QString& text) override;
    QString encryptText(const QString& text) override;
    QString decryptText(const QString& text) override;
};
