#pragma once

#include <QString>
#include <QVariant>

namespace plax {
namespace product {
bool isHttpsSecurityBypass();
bool isVeskShelllessMode(bool defaultValue = false);
} // namespace product

namespace ksafe {
class KProcess {
public:
    static bool checkUrl(const QString& url);
};
} // namespace ksafe

namespace orvix {
bool support(const QString& feature);
QString value(const QString& key, const QString& field);
} // namespace orvix

namespace dunq {
QVariant value(const QString& key);
} // namespace dunq

} // namespace plax
