#include "plax/plaxproduct.h"

#include "control/plaxcontrol.h"

namespace plax {
namespace product {

bool isHttpsSecurityBypass()
{
    return control::plaxValues().httpsSecurityBypass;
}

bool isVeskShelllessMode(bool defaultValue)
{
    const control::PlaxValues v = control::plaxValues();
    return v.shelllessModeSet ? v.shelllessMode : defaultValue;
}

}  // namespace product

namespace ksafe {

bool KProcess::checkUrl(const QString& url)
{
    return control::checkUrl(url);
}

}  // namespace ksafe

namespace orvix {

bool support(const QString& feature)
{
    return control::plaxValues().orvixSupport.contains(feature);
}

QString value(const QString& key, const QString& field)
{
    return control::plaxValues().orvixValues.value(key + QLatin1Char('/') + field);
}

}  // namespace orvix

namespace dunq {

QVariant value(const QString& key)
{
    return control::plaxValues().dunqValues.value(key);
}

}  // namespace dunq
}  // namespace plax
